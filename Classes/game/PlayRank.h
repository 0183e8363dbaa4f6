// The overlay drawn above the world during every match: the player's length, the top-ten leaderboard, the
// day-best panel, the countdown of timed matches and, online, the measured delay with a coloured dot. It
// holds no game logic; the world pushes values into it. In sport matches it also keeps every participant
// seen during the match, which the game-over panel shows at the end.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/scene/Layer.h"

namespace engine {
class Label;
class Sprite;
class Texture2D;
}  // namespace engine

class CommStr;
class GMSnake;
class SinglePlayScene;
class SingleSnake;

// One leaderboard row; both labels are children of the leaderboard panel.
struct rankLabel {
    engine::Label* name = nullptr;
    engine::Label* value = nullptr;
};

// One sport participant. The HUD holds the records; the game-over panel reads them through pointers, so they
// must outlive it (both live in the match scene).
struct snakeRank {
    int userid = 0;
    std::string nickname;  // as first seen
    int mass = 0;          // last known mass
    int gone = 0;          // 1 while the snake is missing from the room's list
};

class PlayRank : public engine::Layer {
public:
    static constexpr int kRows = 10;
    static constexpr const char* kPlaceholder = "......";
    static constexpr int kLengthCaptionText = 13;
    static constexpr int kLeaderboardTitleText = 14;
    static constexpr int kDayBestCaptionText = 15;
    static constexpr int kGoneText = 140;
    // A mass on the HUD has room for this many digits: far above the mass of all the food a field holds.
    static constexpr int kMassDigits = 7;

    static constexpr engine::Color3B kNormalColor{214, 214, 214};
    static constexpr engine::Color3B kOwnRowColor{255, 114, 86};
    static constexpr engine::Color3B kDayBestColor{255, 108, 0};
    static constexpr engine::Color3B kDelayGreen{92, 210, 50};
    static constexpr engine::Color3B kDelayYellow{255, 224, 52};
    static constexpr engine::Color3B kDelayRed{255, 58, 52};

    // The digit strip: 26 x 35 cells, the colon first, then 0..9.
    static constexpr const char* kDigitStrip = "game/num.png";
    static constexpr float kDigitWidth = 26.f;
    static constexpr float kDigitHeight = 35.f;
    // 99:59, the most the countdown's two minute digits show.
    static constexpr int kLongestCountdownSeconds = 99 * 60 + 59;

    // Delay below this reads green, above kDelayRedAbove red, yellow in between (both bounds included).
    static constexpr float kDelayGreenBelow = 80.f;
    static constexpr float kDelayRedAbove = 150.f;
    // Delays under this are shown as this value.
    static constexpr float kDelayFloor = 22.f;

    ENGINE_CREATE_FUNC(PlayRank)
    // Decodes the HUD's pictures (plates, panels, dots, medals, digits) ahead of a match.
    static void preloadPictures();
    bool init() override;
    ~PlayRank() override;

    // Builds every child; once, right after create.
    void rankInit();
    // Renders ahead the glyphs a match's texts use: printable ASCII, `names` (the robots') and the
    // player's nickname, at the sizes of the HUD, the power-up counters and the name tags, so that no
    // frame of the match renders one. A few milliseconds once per process; after that a look-up for each
    // character.
    static void prepareGlyphs(const std::vector<std::string>& names);
    // The same, and room in the pictures of the board's rows and of the length for any of `names`, the
    // nickname, the placeholder and any mass, so that the board's changes draw into the storage there is.
    void prepareRows(const std::vector<std::string>& names);
    void setSinglePlay(SinglePlayScene* scene) { _singlePlay = scene; }
    void hideDelay();

    void setLength(int mass);
    // The lists are sorted by the caller, largest mass first.
    void setRank(const std::vector<GMSnake*>& snakes);
    void setSingleRank(const std::vector<engine::RefPtr<SingleSnake>>& snakes);
    void setSportRank(const std::vector<GMSnake*>& snakes);
    std::vector<snakeRank*>& getSportRank() { return _sportRank; }

    void dayBest(const std::string& name, int value);
    // A positive length (ms) starts the countdown; 0 refreshes it. When it runs out a single-player match
    // times out; online the server ends the match.
    void CountDown(int ms);
    void CountDownHide();
    void setDelayTime(float ms);

    // What is on screen, for the match code and tests.
    engine::Label* getLengthLabel() const { return _lengthLabel; }
    engine::Label* getDayBestNameLabel() const { return _dayBestName; }
    engine::Label* getDayBestValueLabel() const { return _dayBestValue; }
    const std::vector<rankLabel>& getRows() const { return _rows; }
    // 0..4: minutes tens, minutes units, colon, seconds tens, seconds units.
    engine::Sprite* getDigitSprite(int index) const;
    // The backing plates: under the leaderboard column, and under the countdown while it runs.
    engine::Node* getBoardPlate() const { return _boardPlate; }
    engine::Node* getTimerPlate() const { return _timerPlate; }
    engine::Sprite* getGreenDot() const { return _green; }
    engine::Sprite* getYellowDot() const { return _yellow; }
    engine::Sprite* getRedDot() const { return _red; }
    engine::Label* getDelayLabel() const { return _delayLabel; }

    // The strip cell of a digit (0..9), or of the colon for -1; top-left-origin pixels.
    static engine::Rect digitRect(int digit);

private:
    PlayRank() = default;

    engine::Label* makeLabel(const std::string& text, float fontSize, const engine::Color3B& color);
    // Fills the rows from an already sorted list, highlighting the logged-in player's row.
    // `List` holds snake pointers of any kind, plain or counted.
    template <class List>
    void fillRows(const List& snakes);
    void setRow(size_t row, const std::string& name, const std::string& value, bool own);
    void showDigit(int index, int digit);

    engine::Label* _lengthLabel = nullptr;
    engine::Label* _dayBestName = nullptr;
    engine::Label* _dayBestValue = nullptr;
    std::vector<rankLabel> _rows;
    engine::Texture2D* _digits = nullptr;  // kept alive by the digit sprites
    engine::Sprite* _digitSprites[5] = {};
    engine::Node* _boardPlate = nullptr;
    engine::Node* _timerPlate = nullptr;
    engine::Sprite* _green = nullptr;
    engine::Sprite* _yellow = nullptr;
    engine::Sprite* _red = nullptr;
    engine::Label* _delayLabel = nullptr;
    std::deque<snakeRank> _sportRecords;  // every participant seen; a deque, so that pointers to them stay valid
    std::vector<snakeRank*> _sportRank;   // the records of _sportRecords in list order
    CommStr* _commStr = nullptr;
    SinglePlayScene* _singlePlay = nullptr;
    int _countTotal = 0;       // seconds
    int64_t _countStart = 0;   // client milliseconds
};

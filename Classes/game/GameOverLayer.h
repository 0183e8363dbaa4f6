// The modal panel shown when the player's match ends, by death or time-out, in every mode. It shows the
// result, offers share, back and (except in sport matches) replay, and returns to the main menu by itself
// on the sixth one-second tick.
//
// Modes: 0 online endless, 1 online time-limited, 2 online sport, 3 single-player endless, 4 single-player
// time-limited. Modes up to 2 are online.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Layer.h"
#include "game/GameValues.h"

namespace engine {
class EventListenerTouchOneByOne;
class Menu;
class MenuItem;
class Sprite;
}  // namespace engine

namespace google {
namespace protobuf {
class Message;
}
}  // namespace google

struct snakeRank;

class GameOverLayer : public engine::Layer {
public:
    static constexpr int kLastOnlineMode = game::kLastOnlineRoom;
    static constexpr int kSportMode = game::kSportRoom;
    static constexpr int kPanelTag = 401;
    // The single-player reference mass for the percentage.
    static constexpr int kSingleBestMass = 2000;
    // The panel leaves on this tick of its one-second countdown.
    static constexpr int kAutoReturnTicks = 6;
    static constexpr const char* kShareFile = "share.png";
    // The word on screen after a share, a notice that closes by itself; tagged so that it can be found.
    static constexpr int kShareNoticeTag = 402;
    static constexpr const char* kShareSavedText = "Picture saved to ";
    static constexpr const char* kShareFailedText = "The picture could not be saved";
    static constexpr unsigned short kRoomInitCommand = 3;

    // Modes 0, 1, 3, 4: the final mass, the kills and the reference mass for the percentage.
    static GameOverLayer* create(int mode, int mass, int kills, int bestMass);
    // Mode 2: the HUD's participant list (the records stay the HUD's).
    static GameOverLayer* create(int mode, std::vector<snakeRank*>& sportRank);

    bool init() override;
    void onExit() override;

    // The percentage sentence's middle part: 33%..99%.
    static std::string percentText(int mass, int bestMass);

    void shareMenu(engine::Ref* sender);
    void backMainMenu(engine::Ref* sender);
    void reStart(engine::Ref* sender);
    // The auto-return tick, every second.
    void backMainMune(float dt);
    // The room of an online replay has arrived.
    void onRoomInit(unsigned short cmd, google::protobuf::Message* message);

    int getMode() const { return _mode; }
    int getTickCount() const { return _tickCount; }
    bool isReplayPending() const { return _replayPending != 0; }
    engine::Sprite* getCountdownDigit() const { return _countdownDigit; }
    engine::Node* getPanel() const { return _panel; }
    engine::Menu* getMenu() const { return _menu; }
    // The percentage label of modes other than 2, for the match code and tests.
    engine::Node* getPercentLabel() const { return _percentLabel; }
    // The share notice on screen, or null.
    engine::Node* getShareNotice() const { return getChildByTag(kShareNoticeTag); }

private:
    // The factories' common end: the panel built from the fields they set, or null if it cannot be.
    static GameOverLayer* initialised(GameOverLayer* layer);
    GameOverLayer() = default;

    void initLayer();
    void sportInit();
    // The panel and its red title; `height` differs between the two layouts.
    void buildPanel(float height);
    engine::MenuItem* makeItem(const std::string& image, void (GameOverLayer::*handler)(engine::Ref*));
    // After the capture: the countdown digit is back and a notice says where the picture went.
    void shareDone(bool saved, const std::string& path);
    void showNotice(const std::string& text);

    int _mode = 0;
    int _mass = 0;
    int _kills = 0;
    int _bestMass = 0;
    std::vector<snakeRank*> _sportRank;  // the HUD's records
    int _replayPending = 0;
    bool _roomInitHandler = false;  // this panel installed the RoomInit handler of an online replay
    int _tickCount = 0;
    engine::Sprite* _countdownDigit = nullptr;
    engine::Node* _panel = nullptr;
    engine::Menu* _menu = nullptr;
    engine::EventListenerTouchOneByOne* _touchListener = nullptr;
    engine::Node* _percentLabel = nullptr;
    bool _sharing = false;  // a capture is under way; another press waits for it
};

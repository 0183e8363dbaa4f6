// The single-player play scene: assembles a local match (controls, HUD, world map, backdrop, music) for room
// type 3 (endless) or 4 (five minutes).
#pragma once

#include "PlayScene.h"
#include "game/GameValues.h"

namespace engine {
class Scene;
}

class PlayRank;
class SingleMap;

// The three switches packed into the stored "settingData" value; 0 means on (or the joystick on the left).
struct SettingData {
    int music = 0;        // hundreds digit: non-zero is silent
    int sound = 0;        // tens digit: non-zero mutes the effects
    int controlSide = 0;  // units digit: non-zero puts the joystick on the right

    // The key-value store entry that holds the packed value.
    static constexpr const char* kKey = "settingData";

    static SettingData split(int value);
    int pack() const { return music * 100 + sound * 10 + controlSide; }
    // The stored choices (all on, joystick left, when nothing is stored), and storing them.
    static SettingData load();
    void save() const;
};

class SinglePlayScene : public PlayScene {
public:
    static constexpr int kSingleEndless = game::kSingleEndlessRoom;
    static constexpr int kSingleTimed = game::kSingleTimedRoom;

    static engine::Scene* createScene(int roomType);
    // Decodes the pictures a match draws (skins, food, the field and its wall, the controls, the HUD), so
    // that starting one costs no decoding; the application does it at launch.
    static void preloadPictures();
    // Parses the particle files of the trail effects, the power-ups and the rocket, and decodes their
    // pictures, so that no frame of a match meets one for the first time; also at launch.
    static void preloadEffects();
    static SinglePlayScene* create(int roomType);
    bool init(int roomType);

    ControlBt* getControlBt() const { return _singleControl; }
    SingleMap* getMap() const { return _singleMap; }
    int getBgMusic() const { return _bgMusic; }
    PlayRank* getPlayRank() const { return _playRank; }

private:
    SinglePlayScene() = default;

    ControlBt* _singleControl = nullptr;
    SingleMap* _singleMap = nullptr;
    PlayRank* _playRank = nullptr;
    int _bgMusic = 0;
};

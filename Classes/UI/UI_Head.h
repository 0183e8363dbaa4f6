// The profile: the player's picture, sex, nickname and age, the total mass eaten and kills, and for each
// mode the best values and the standing on its leaderboards. The edit button opens the edit panel
// (UI_AlterPlayer); nickname and sex change here only after the server confirmed them.
#pragma once

#include <string>

#include "engine/event/KeyCode.h"
#include "engine/scene/Layer.h"

namespace engine {
class Event;
class Label;
class MenuItemSprite;
class MenuItemToggle;
class Node;
class Ref;
class Scene;
class Sprite;
}  // namespace engine

namespace Snake {
class RespUserData;
}

class UI_Button;

class UI_Head : public engine::Layer {
public:
    static constexpr int kSceneTag = 301;
    static constexpr int kQuitTag = 999;
    static constexpr int kRows = 5;
    static constexpr const char* kAgeKey = "userage";
    static constexpr const char* kAccountPicture = "wechatHeadImg.jpg";

    static engine::Scene* createScene(const Snake::RespUserData* resp, UI_Button* buttonBar);
    ENGINE_CREATE_FUNC(UI_Head)
    bool headInit(const Snake::RespUserData* resp, UI_Button* buttonBar);

    // After a confirmed change: labels, toggle and stored values, and the bar's nickname.
    void setData(const std::string& nickname, int sex, int age);
    // The standing of a rank value: not ranked, a percentage of all players, or a place.
    static std::string standingText(float rank);
    // The account's own picture when it has one, else the worn skin's picture.
    static engine::Sprite* headPicture();
    // The age kept on the device.
    static int storedAge();

    void changeAccountBt(engine::Ref* sender);
    void sexSelect(engine::Ref* sender);
    void headClose(engine::Ref* sender);
    void onKeyReleased(engine::KeyCode keyCode, engine::Event* event);

    // For tests and the host.
    const std::string& getNickname() const { return _nickname; }
    int getSex() const { return _sex; }
    int getAge() const { return _age; }
    engine::MenuItemToggle* getSexToggle() const { return _sexToggle; }
    engine::Label* getNicknameLabel() const { return _nicknameLabel; }
    engine::Label* getAgeLabel() const { return _ageLabel; }
    engine::MenuItemSprite* getEditButton() const { return _editButton; }
    engine::Node* getPanel() const { return _panel; }

private:
    UI_Head() = default;
    void setLabel(const Snake::RespUserData* resp);

    std::string _nickname;
    int _sex = 0;
    int _age = 0;
    engine::MenuItemToggle* _sexToggle = nullptr;
    engine::Label* _nicknameLabel = nullptr;
    engine::Label* _ageLabel = nullptr;
    engine::Node* _panel = nullptr;
    engine::MenuItemSprite* _editButton = nullptr;
    UI_Button* _buttonBar = nullptr;  // not owned: the bar lives under the profile's scene
};

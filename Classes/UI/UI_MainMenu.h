// The hub scene of the lobby: the room layer (background and the five mode buttons) under the button bar.
// The menu keeps the bar's badges fresh once a second and its gold every frame, shows a dimmed notice while
// the lobby connection is down, closes a match connection left over from the last room when it is entered
// (and drops every handler the online play scene installs), and asks before quitting on the Back key.
#pragma once

#include "engine/event/KeyCode.h"
#include "engine/scene/Layer.h"

namespace engine {
class Event;
class EventListenerCustom;
class Scene;
}  // namespace engine

class UI_Button;
class UI_Room;

class UI_MainMenu : public engine::Layer {
public:
    static constexpr int kMenuSceneTag = 1;
    static constexpr int kConnectionNoticeTag = 404;
    static constexpr int kQuitNoticeTag = 999;
    static constexpr int kNoticeZ = 100;
    static constexpr int kNotConnectedText = 89;
    static constexpr int kConnectionLostText = 121;
    static constexpr const char* kUserIdKey = "userid";
    static constexpr const char* kPortraitUrlKey = "portraiturl";

    // A new scene holding a new menu; callers tag it (1, or 111 after a lost connection).
    static engine::Scene* createScene();
    ENGINE_CREATE_FUNC(UI_MainMenu)
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // Stores the player's id and shows the avatar: the cached download, a new download, or the skin.
    void UIchange();
    // The dimmed not-connected notice while the lobby connection is down, none while it is open.
    void createNotice();
    void onKeyReleased(engine::KeyCode keyCode, engine::Event* event);

    UI_Button* getButtonBar() const { return _button; }
    UI_Room* getRoomLayer() const { return _room; }

private:
    UI_MainMenu() = default;
    void addConnectionNotice(int text);

    UI_Button* _button = nullptr;
    UI_Room* _room = nullptr;
    engine::EventListenerCustom* _openListener = nullptr;
    engine::EventListenerCustom* _closeListener = nullptr;
    float _refreshElapsed = 1.f;
    float _refreshPeriod = 1.f;
};

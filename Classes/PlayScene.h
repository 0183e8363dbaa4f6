// The play-scene layer every match runs in: the world layer, the touch controls, background music, the Back
// key and leaving the scene. The single-player scene derives from it; the online scene adds the message
// handlers, the connection events and the clock requests.
#pragma once

#include "engine/event/KeyCode.h"
#include "engine/scene/Layer.h"

namespace engine {
class EventListener;
class Event;
}  // namespace engine

class MapCreate;
class ControlBt;

class PlayScene : public engine::Layer {
public:
    static constexpr int kMatchSceneTag = 2;
    static constexpr int kMenuSceneTag = 1;
    static constexpr int kLostConnectionMenuTag = 111;
    static constexpr int kBackDialogTag = 999;
    static constexpr int kBackDialogZ = 100;

    bool init() override;
    void onExit() override;

    // Loops one of the four background tracks when the music flag is 0 (music on).
    void setBgMusic(int musicFlag);
    // The key-released handler: only the Back key is handled, and only one confirmation opens.
    void onKeyReleased(engine::KeyCode keyCode, engine::Event* event);
    // A one-shot timer target: back to the main menu after a lost connection.
    void replaceScene(float dt);
    ControlBt* getControlBt() const { return _controlBt; }

protected:
    // Listens for the Back key on this layer.
    void addBackKeyListener();

    MapCreate* _map = nullptr;
    ControlBt* _controlBt = nullptr;
    engine::EventListener* _openListener = nullptr;
    engine::EventListener* _closeListener = nullptr;
    engine::EventListener* _errorListener = nullptr;
};

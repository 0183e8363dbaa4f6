// The play-scene layer every match runs in: the world layer, the touch controls, background music, the Back
// key and leaving the scene. The single-player scene derives from it; the online scene adds the message
// handlers, the connection events and the clock requests.
#pragma once

#include "engine/event/KeyCode.h"
#include "engine/scene/Layer.h"

namespace engine {
class EventListener;
class Event;
class Scene;
}  // namespace engine

namespace google {
namespace protobuf {
class Message;
}
}  // namespace google

namespace Snake {
class RoomInit;
}

class MapCreate;
class ControlBt;
class PlayRank;

class PlayScene : public engine::Layer {
public:
    static constexpr int kMatchSceneTag = 2;
    static constexpr int kMenuSceneTag = 1;
    static constexpr int kLostConnectionMenuTag = 111;
    static constexpr int kBackDialogTag = 999;
    static constexpr int kBackDialogZ = 100;
    static constexpr int kLostConnectionNoticeTag = 404;
    static constexpr int kLostConnectionNoticeZ = 150;
    static constexpr int kLostConnectionText = 89;
    static constexpr float kLostConnectionDelay = 1.0f;
    static constexpr float kClockPeriod = 5.0f;
    // The broadcasts an online match handles, in the order its handlers are installed.
    static constexpr unsigned short kMatchCommands[] = {10, 11, 13, 4, 8, 7, 35, 28, 38};

    // The online match: a scene holding one play-scene layer built from the room's snapshot.
    static engine::Scene* createScene(Snake::RoomInit* room);
    static PlayScene* create();
    // Decodes the joystick's and the speed button's pictures ahead of a match, with the control layer's own.
    static void preloadPictures();

    bool init() override;
    void onExit() override;

    // Builds the online match: handlers, connection listeners, controls, HUD, world, backdrop, music, clock.
    void snakeData(Snake::RoomInit* room);
    // The clock request, on a timer.
    void justTime(float dt);

    void onRspMove(unsigned short cmd, google::protobuf::Message* message);
    void onRspSnakeDie(unsigned short cmd, google::protobuf::Message* message);
    void onRspExitRoom(unsigned short cmd, google::protobuf::Message* message);
    void onRspEnterRoom(unsigned short cmd, google::protobuf::Message* message);
    void onRspFood(unsigned short cmd, google::protobuf::Message* message);
    void onRspSnakeEat(unsigned short cmd, google::protobuf::Message* message);
    void onBroadAllTimeUp(unsigned short cmd, google::protobuf::Message* message);
    void onBroadShotBullet(unsigned short cmd, google::protobuf::Message* message);
    void onBulletBoomPoint(unsigned short cmd, google::protobuf::Message* message);

    // Loops one of the four background tracks when the music flag is 0 (music on).
    void setBgMusic(int musicFlag);
    // The key-released handler: only the Back key is handled, and only one confirmation opens.
    void onKeyReleased(engine::KeyCode keyCode, engine::Event* event);
    // A one-shot timer target: back to the main menu after a lost connection.
    void replaceScene(float dt);
    ControlBt* getControlBt() const { return _controlBt; }
    MapCreate* getMapCreate() const { return _map; }
    PlayRank* getOnlineRank() const { return _onlineRank; }

protected:
    // Listens for the Back key on this layer.
    void addBackKeyListener();
    // The joystick, speed button and power-up buttons on the chosen side, added with z-order 50.
    ControlBt* addControls(int controlSide, int roomType);
    // The coloured ground far around the field, beneath everything.
    void addBackdrop();
    // A lost connection: the notice, and the main menu a second later.
    void connectionLost();
    void registerHandlers();
    // Only the layer whose handlers are installed removes them: a replay's new match installs its own
    // before the old one leaves the stage.
    void unregisterHandlers();

    MapCreate* _map = nullptr;
    ControlBt* _controlBt = nullptr;
    engine::EventListener* _openListener = nullptr;
    engine::EventListener* _closeListener = nullptr;
    engine::EventListener* _errorListener = nullptr;
    PlayRank* _onlineRank = nullptr;
};

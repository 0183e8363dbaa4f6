// The lower layer of the main menu: the lobby background and the five play-mode buttons. The two
// single-player buttons start a local match at once; online endless and time-limited ask the client
// manager for a room and wait under a touch-swallowing notice for the room to arrive; sport goes straight to
// the waiting room.
#pragma once

#include "engine/scene/Layer.h"

namespace google::protobuf {
class Message;
}
namespace Snake {
class RoomInit;
}
namespace engine {
class MenuItemSprite;
class Ref;
}  // namespace engine

class UI_Room : public engine::Layer {
public:
    static constexpr int kWaitNoticeTag = 100;
    static constexpr int kWaitNoticeZ = 10;
    // The short notice shown instead of the wait when there is no lobby connection to send on.
    static constexpr int kOfflineNoticeTag = 101;
    static constexpr int kSportSceneTag = 10;
    static constexpr unsigned short kRoomInitId = 3;

    ENGINE_CREATE_FUNC(UI_Room)
    bool roomInit();
    void onEnter() override;
    void onExit() override;

    void endlessCallback(engine::Ref* sender);
    void limitCallback(engine::Ref* sender);
    void sportCallback(engine::Ref* sender);
    void singleEndlessCallback(engine::Ref* sender);
    void singleLimitCallback(engine::Ref* sender);
    void onRoomInit(unsigned short id, google::protobuf::Message* message);
    void enterPlay(Snake::RoomInit* room);

    // Starts a single-player match of room type 3 or 4 in a scene tagged as a match.
    static void startSingle(int roomType);
    // Nobody logs in without a server, so a player with no nickname yet plays under a default one.
    static void ensurePlayerName();

    // The five buttons, for tests and the host.
    engine::MenuItemSprite* getSingleEndlessItem() const { return _singleEndless; }
    engine::MenuItemSprite* getSingleLimitItem() const { return _singleLimit; }
    engine::MenuItemSprite* getEndlessItem() const { return _endless; }
    engine::MenuItemSprite* getLimitItem() const { return _limit; }
    engine::MenuItemSprite* getSportItem() const { return _sport; }

private:
    UI_Room() = default;
    // Online modes 0 and 1: the wait notice, then the room request.
    void requestRoom(int roomType);
    // True (with a self-closing notice) when the lobby connection is down, so nothing can be asked for.
    bool refuseOffline();

    engine::MenuItemSprite* _singleEndless = nullptr;
    engine::MenuItemSprite* _singleLimit = nullptr;
    engine::MenuItemSprite* _endless = nullptr;
    engine::MenuItemSprite* _limit = nullptr;
    engine::MenuItemSprite* _sport = nullptr;
};

// The sport waiting room: six seats with name and avatar, a ready mark per seated player, the player's own
// ready toggle with a 15-second countdown that makes an idle player ready, the invitation panel listing the
// friends online when it opens, and the way out (the server is told the player left). The match starts
// when the room server sends the room.
//
// Seats: a free seat is kept on a stack, so the seat freed last is taken first; at the start the stack
// holds the six seats in reading order, so the first player sits bottom right, the next ones leftwards.
#pragma once

#include <unordered_map>
#include <vector>

#include "engine/event/KeyCode.h"
#include "engine/scene/Layer.h"
#include "engine/widget/TableViewDataSource.h"
#include "engine/widget/TableViewDelegate.h"
#include "net/SnakeManager.h"

namespace google::protobuf {
class Message;
}
namespace Snake {
class RoomInit;
}
namespace engine {
class Event;
class Label;
class Node;
class Ref;
class Scene;
class Sprite;
class TableView;
}  // namespace engine

class UI_Sport_Wait : public engine::Layer, public engine::TableViewDataSource, public engine::TableViewDelegate {
public:
    static constexpr int kSeats = 6;
    static constexpr int kNameTag = 202;
    static constexpr int kReadyTag = 205;
    static constexpr int kAvatarTag = 206;
    static constexpr int kQuitNoticeTag = 999;
    static constexpr int kCountdownStart = 15;
    static constexpr float kPanelWidth = 600.f;
    static constexpr float kPanelHeight = 400.f;
    // Values of ReqImReady.ifready.
    static constexpr int kReady = 1;
    static constexpr int kNotReady = 0;
    static constexpr int kLeaving = -1;

    static engine::Scene* CreateScene();
    ENGINE_CREATE_FUNC(UI_Sport_Wait)
    bool init() override;
    void onEnter() override;
    void onExit() override;

    void OnRspWaitUser(unsigned short id, google::protobuf::Message* message);
    void OnRspReady(unsigned short id, google::protobuf::Message* message);
    void onRspPortait(unsigned short id, google::protobuf::Message* message);
    void onRoomInit(unsigned short id, google::protobuf::Message* message);
    // Seats, renames or (empty nickname) frees the player with this id.
    void reqHeadimg(int userId, int skinId, const std::string& nickname);
    void setReady(int userId);
    void setUnReady(int userId);
    void readycall(engine::Ref* sender);
    void constraintReady(float dt);
    void sendmsg(int ifready);
    void CancelCall(engine::Ref* sender);
    void friendInviteBack(engine::Ref* sender);
    void friendListClose(engine::Ref* sender);
    void reqFriendInvite(engine::Ref* sender, ssize_t row);
    void endlessPlay(Snake::RoomInit* room);
    void onKeyReleased(engine::KeyCode keyCode, engine::Event* event);

    engine::Size cellSizeForTable(engine::TableView* table) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::TableView* table) override;
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override {}

    // For tests and the host.
    engine::Sprite* getSeat(int i) const { return _seatOrder[i]; }
    // The seat of a seated player, or null.
    engine::Sprite* seatOf(int userId) const;
    bool isReady() const { return _ready; }
    int getCountdown() const { return _countdown; }
    int getRoomId() const { return _roomId; }
    engine::Sprite* getTensDigit() const { return _tens; }
    engine::Sprite* getUnitsDigit() const { return _units; }
    engine::Label* getReadyLabel() const { return _readyLabel; }
    engine::Node* getInvitePanel() const { return _invitePanel; }
    bool isInvitePanelOpen() const { return _invitePanelOpen; }
    const std::vector<friendmsg>& getInviteList() const { return _inviteList; }
    engine::TableView* getTableView() const { return _tableView; }
    engine::Node* getPanel() const { return _panel; }
    engine::Node* getReadyButton() const { return _readyButton; }
    engine::Node* getInviteButton() const { return _inviteButton; }

private:
    UI_Sport_Wait() = default;
    // The seat of this user, or (with `takeFree`) a free one, which stays free until the caller seats
    // someone; null when there is neither.
    engine::Sprite* findSeat(int userId, bool takeFree);
    // `avatar` cut round onto the seat, over what it showed.
    void addAvatar(engine::Sprite* seat, engine::Sprite* avatar);
    void showCountdown();

    std::vector<engine::Sprite*> _seatOrder;                // the six seats in reading order
    std::unordered_map<int, engine::Sprite*> _seated;      // user id -> seat
    std::vector<engine::Sprite*> _freeSeats;               // stack; back is taken first
    engine::Sprite* _currentSeat = nullptr;
    int32_t _roomId = 0;
    bool _ready = false;
    engine::Label* _readyLabel = nullptr;
    int _countdown = kCountdownStart;
    engine::Sprite* _tens = nullptr;
    engine::Sprite* _units = nullptr;
    std::vector<friendmsg> _inviteList;
    engine::Node* _invitePanel = nullptr;
    bool _invitePanelOpen = false;
    engine::TableView* _tableView = nullptr;
    engine::Node* _panel = nullptr;
    engine::Node* _readyButton = nullptr;
    engine::Node* _inviteButton = nullptr;
};

/*
 * Runs the client's side of the server protocol over two connections, one to the lobby and one to
 * the match server. A login goes out on the lobby; when the server names a match server, the
 * second connection is opened, and once it is up the clock is synchronised and the room entered.
 * Arriving frames are taken from the connection's decoder and passed to the handler registered for
 * their command id. The user id, room and room data kept here are written into later requests, so
 * they must be set before those are sent. A lost lobby is reconnected a limited number of times,
 * while a lost match is only announced.
 */
#include "net/SnakeManager.h"

#include <unzip.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "UI/UI_Notice.h"
#include "net/AccountCredential.h"
#include "net/SocketClient.h"
#include "net/SocketNetwork.h"
#include "net/codec/FrameHeader.h"
#include "net/codec/FrameWriter.h"
#include "net/codec/GameMessage.h"
#include "net/codec/GameMsgDecoder.h"
#include "platform/CommStr.h"
#include "platform/PhoneUtils.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/io/KeyValueStore.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "msg_snakesgame.pb.h"

using google::protobuf::Message;

namespace {

// Fixed on every device, so that a masked id in one player's add-friend code reads back on another's.
constexpr int kFriendIdMask = 0x5A3C96E1;

constexpr const char* kVisitorIdKey = "visitorID";
constexpr const char* kPortraitUrlKey = "portraiturl";
// Sent as the credential by an installation that has none yet.
constexpr const char* kNoCredential = "0";
// The id is stored as four bytes, lowest first; readParentId puts them together.
constexpr int kParentIdBytes = 4;
// Longest package path the platform hands over.
constexpr int kPackagePathLength = 4096;
// Only mail of this type keeps its data value; onBroadMail stores 0 for the others.
constexpr int kMailTypeGold = 1;

// The game server endpoint; main thread only.
std::string g_serverHost = SnakeManager::kDefaultServerHost;
// Host and port are used at the next connectServer() without arguments, reconnects included;
// changing them does not move a connection that is already open.
int g_serverPort = SnakeManager::kDefaultServerPort;

void dispatchEvent(const char* name) {
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(name);
}

std::string channelText() {
    // Zeroed first, so that the text is empty when the platform writes nothing.
    char channel[SnakeManager::kChannelLength + 1] = {};
    PhoneUtils::getChannel(channel, sizeof channel);
    return channel;
}

}  // namespace

SnakeManager* SnakeManager::getInstance() {
    // Lives until the process ends: screens and the network layer may still reach it while statics go.
    static SnakeManager* instance = new SnakeManager();
    return instance;
}

SnakeManager::SnakeManager() : _friendIdMask(kFriendIdMask) {
    _portraitUrl = engine::KeyValueStore::getInstance()->getStringForKey(kPortraitUrlKey, "");
    // The zero point of getCurrentTime(): every stamp this class takes counts from this second.
    _startSeconds = engine::Clock::timeOfDay().seconds;
    installOwnHandlers();
}

SnakeManager::~SnakeManager() {
    dropConnection(_lobby);
    dropConnection(_match);
}

// There is one handler per id, so a regMsgHandler call for one of these ids replaces the handler
// set here until resetSession puts it back.
void SnakeManager::installOwnHandlers() {
    using std::placeholders::_1;
    using std::placeholders::_2;
    _handlers[CmdTimeStamp] = std::bind(&SnakeManager::onRespJustTime, this, _1, _2);
    _handlers[CmdRspFridList] = std::bind(&SnakeManager::onFriendList, this, _1, _2);
    _handlers[CmdBroadMail] = std::bind(&SnakeManager::onBroadMail, this, _1, _2);
    _handlers[CmdBroadGoldChange] = std::bind(&SnakeManager::onBroadGoldChange, this, _1, _2);
    _handlers[CmdRspInviteFrid] = std::bind(&SnakeManager::onRspInviteFrid, this, _1, _2);
    _handlers[CmdRspSubServer] = std::bind(&SnakeManager::onRspSubServer, this, _1, _2);
}

// Ends the connections and forgets the reconnect and handler state. The user id, room, friends,
// mails and gold are left as they are.
void SnakeManager::resetSession() {
    dropConnection(_lobby);
    dropConnection(_match);
    _lobbyConnected = false;
    _reconnectCount = 0;
    // Without this the next lobby connection would log the previous user in again by itself.
    _relogin = false;
    _lastHandled = 0;
    // Drops the handlers registered by others too; they have to register again after a reset.
    _handlers.clear();
    installOwnHandlers();
}

// ---------------------------------------------------------------------------------------------------------
// Connections

void SnakeManager::setServerEndpoint(const std::string& host, int port) {
    g_serverHost = host;
    g_serverPort = port;
}

std::string SnakeManager::getServerHost() { return g_serverHost; }

int SnakeManager::getServerPort() { return g_serverPort; }

bool SnakeManager::connectServer() { return connectServer(g_serverHost, g_serverPort); }

bool SnakeManager::connectServer(const std::string& host, int port) {
    dropConnection(_lobby);
    _lobbyConnected = false;
    _lobby = openConnection(host, port);
    // True means only that the attempt has a socket. The connection can be used once onConnect has
    // been called for it.
    return _lobby->getSocket() >= 0;
}

bool SnakeManager::connectGameServer(const std::string& host, int port) {
    // The old match connection goes without a close event, because dropConnection clears the
    // member before closing. The lobby is not touched.
    dropConnection(_match);
    _match = openConnection(host, port);
    return _match->getSocket() >= 0;
}

// The client is returned even when connect fails, so callers can ask it for its socket without a
// null check. The reference belongs to the caller's member until dropConnection releases it.
SocketClient* SnakeManager::openConnection(const std::string& host, int port) {
    SocketClient* client = SocketNetwork::sharedNetwork()->createSocket(new GameMsgDecoder(), this);
    if (client->connect(host.c_str(), port, kConnectTimeoutSeconds) < 0) {
        engine::log("connect to %s:%d did not start", host.c_str(), port);
    }
    return client;
}

// Takes the member itself by reference so that it can clear it; calling it on an empty member does
// nothing.
void SnakeManager::dropConnection(SocketClient*& connection) {
    if (!connection) return;
    SocketClient* gone = connection;
    // Cleared before close(): should closing report back through onClose, the client matches
    // neither member and is not taken for a lost connection, which would start a reconnect.
    connection = nullptr;
    gone->close();
    SocketNetwork::sharedNetwork()->destroySocket(gone);
    // Comes last, since the two calls before it still use the object.
    gone->release();
}

// The count rises with each call and returns to 0 only when the lobby connects or the session is
// reset. With a limit of N, the Nth loss in a row still tries again and the next one shows the
// notice.
bool SnakeManager::reconnect() {
    ++_reconnectCount;
    engine::log("reconnect %d", _reconnectCount);
    if (_reconnectCount <= kMaxReconnects) {
        // The result is not passed on: true from reconnect() says that a try was made, not that it
        // got a socket.
        connectServer();
        return true;
    }
    engine::log("connectServer fail");
    if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene()) {
        // The old notice is removed first, so that repeated failures leave one notice on the scene
        // instead of a stack.
        if (scene->getChildByTag(kLostServerNoticeTag)) scene->removeChildByTag(kLostServerNoticeTag);
        if (UI_Notice* notice = UI_Notice::create()) {
            notice->noticeInit(UI_Notice::kDimmedText, CommStr::getCommStr()->getStr(kLostServerText, 0));
            scene->addChild(notice, kLostServerNoticeZOrder, kLostServerNoticeTag);
        }
    }
    return false;
}

// Gives -1 when no scene is running, so the callers can compare tags without a null check.
int SnakeManager::runningSceneTag() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    return scene ? scene->getTag() : -1;
}

void SnakeManager::onConnect(SocketClient* client) {
    if (client == nullptr) return;
    if (client == _lobby) {
        _lobbyConnected = true;
        _reconnectCount = 0;
        dispatchEvent(kOpenEvent);
        // Set by requestPresenceGame, so the first login is left to the caller and only later
        // connections log in from here.
        if (_relogin) reConnectPresenceGame();
    } else if (client == _match) {
        // The clock request goes out ahead of the room request, on the same connection.
        requestJustTime();
        sendSubSrvEnterRoom(_roomType);
    }
}

// A client that is neither member has already been dropped or replaced, and its late notice is
// ignored.
void SnakeManager::onClose(SocketClient* client) {
    if (client == nullptr) return;
    if (client == _lobby) {
        lobbyLost();
    } else if (client == _match) {
        matchLost();
    }
}

// The error code is not used: an error counts as a loss. If a close follows for the same client,
// it no longer matches the member and is not counted twice.
void SnakeManager::onError(SocketClient* client, int) { onClose(client); }

void SnakeManager::lobbyLost() {
    dropConnection(_lobby);
    _lobbyConnected = false;
    // A match in progress carries on over its own connection; it learns only of its own loss.
    if (runningSceneTag() != kPlaySceneTag) dispatchEvent(kCloseEvent);
    // Called after the close event, so that listeners hear of the loss before any open event of
    // the new connection.
    reconnect();
}

// Not reconnected. The condition mirrors the one in lobbyLost: during play the close event stands
// for the match connection, on other scenes for the lobby.
void SnakeManager::matchLost() {
    dropConnection(_match);
    if (runningSceneTag() == kPlaySceneTag) dispatchEvent(kCloseEvent);
}

void SnakeManager::onHandler(SocketClient* client) {
    // A handler may replace or drop this very connection; the running job keeps the client alive, and
    // what it still holds is left undelivered once it is no longer one of ours.
    while (client && (client == _lobby || client == _match)) {
        // The frame is owned here and deleted at the end of its pass; the handlers of this class
        // copy what they need out of its messages.
        std::unique_ptr<SocketMsg> popped(client->getDecoder()->popMsg());
        if (!popped) break;
        auto* frame = dynamic_cast<GameMessage*>(popped.get());
        // A message of another type is skipped, and the loop goes on with the next one.
        if (!frame) continue;
        const int64_t now = getCurrentTime();
        // Measures the pause between two handled frames, not the time a handler took. After a
        // reset the last time is 0, so the first frame is measured from the zero point of the
        // clock.
        if (now - _lastHandled > kSlowMessageGapMs) {
            engine::log("onHandler,%d,%d\n", frame->getCmdId(), static_cast<int>(now - _lastHandled));
        }
        _lastHandled = now;
        // A frame can hold several messages under one command id. The handler is looked up anew
        // for each, because an earlier message may have removed it; the connection is checked
        // again only between frames, so the rest of this frame is still delivered after a drop.
        for (int i = 0; i < frame->getMsgCount(); ++i) {
            if (hasMsgHandler(frame->getCmdId())) dispathMsg(frame->getCmdId(), frame->getMsg(i));
        }
    }
}

void SnakeManager::regMsgHandler(unsigned short id, MsgHandler handler) { _handlers[id] = std::move(handler); }

void SnakeManager::unregMsgHandler(unsigned short id) { _handlers.erase(id); }

bool SnakeManager::hasMsgHandler(unsigned short id) const { return _handlers.count(id) != 0; }

void SnakeManager::dispathMsg(unsigned short id, Message* message) {
    auto found = _handlers.find(id);
    // An empty function can be registered and counts as present in hasMsgHandler; calling it would
    // throw, so it is passed over here.
    if (found == _handlers.end() || !found->second) return;
    // A copy runs, so that the handler may remove or replace its own entry while it executes.
    MsgHandler handler = found->second;
    handler(id, message);
}

// ---------------------------------------------------------------------------------------------------------
// Sending

bool SnakeManager::sendRequest(unsigned short id, const Message& message) { return sendOn(_lobby, id, message); }

bool SnakeManager::sendCombatRequest(unsigned short id, const Message& message) {
    return sendOn(_match, id, message);
}

// The message is checked and framed before the connection is looked at, so a faulty request is
// logged even while offline. A missing connection returns false without a log line.
bool SnakeManager::sendOn(SocketClient* connection, unsigned short id, const Message& message) {
    // Field names only: a request may carry the credential, whose value never goes to the log.
    if (!message.IsInitialized()) {
        engine::log("request %d refused: %s lacks %s", id, message.GetTypeName().c_str(),
                    message.InitializationErrorString().c_str());
        return false;
    }
    std::string frame;
    // The user id is handed to the frame writer besides any id in the message, so _userId must be
    // right before a request is sent.
    if (FrameWriter::write(id, _userId, message, frame) < 0) {
        engine::log("request %d refused: %s does not fit in a frame of %d bytes", id,
                    message.GetTypeName().c_str(), FrameHeader::kMaxFrameLength);
        return false;
    }
    // Nothing is queued: a request made while the connection is still being set up is dropped, and
    // the caller sees only the false.
    if (!connection || connection->getState() != SocketClient::Connected) return false;
    return connection->send(frame.data(), static_cast<int>(frame.size())) >= 0;
}

// ---------------------------------------------------------------------------------------------------------
// Requests

bool SnakeManager::readParentId(int& parentId) {
    char path[kPackagePathLength] = {};
    PhoneUtils::getApkPath(path, sizeof path);
    // An empty path means the platform gave none. parentId is written only on success, so the
    // caller must look at the result before using it.
    if (path[0] == '\0') return false;
    unzFile package = unzOpen(path);
    if (!package) {
        engine::log("parent id: %s is not a readable zip archive", path);
        return false;
    }
    bool found = false;
    // The 1 asks for a case-sensitive match of the entry name. The entry is opened only if it was
    // located, and once open it must be closed before the archive is.
    if (unzLocateFile(package, kParentIdEntry, 1) == UNZ_OK && unzOpenCurrentFile(package) == UNZ_OK) {
        unsigned char bytes[kParentIdBytes] = {};
        // Returns the number of bytes read, or a negative error code, so the one comparison below
        // catches both a short entry and a failed read. Bytes after the fourth are ignored.
        const int got = unzReadCurrentFile(package, bytes, kParentIdBytes);
        if (got == kParentIdBytes) {
            // Bytes 2A 01 00 00 give 0x12A, which is 298. Each byte is widened to unsigned before
            // the shift, so that a high fourth byte does not run into the sign bit of an int.
            const uint32_t value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                                   uint32_t(bytes[3]) << 24;
            // Copies the bits unchanged, so FF FF FF FF becomes -1 without an out-of-range
            // conversion.
            std::memcpy(&parentId, &value, sizeof parentId);
            found = true;
        } else {
            engine::log("parent id: %s in %s holds fewer than %d bytes", kParentIdEntry, path, kParentIdBytes);
        }
        unzCloseCurrentFile(package);
    }
    unzClose(package);
    return found;
}

void SnakeManager::requestPresenceGame(const std::string& login3rdUid) {
    _relogin = true;
    Snake::ReqPresence msg;
    msg.set_action(Snake::ReqPresence::ACT_GAME_IN);
    const int visitorId = engine::KeyValueStore::getInstance()->getIntegerForKey(kVisitorIdKey, 0);
    msg.set_userid(visitorId);
    // Set before sending, because sendOn puts _userId into the frame. It is 0 on an installation
    // with no stored visitor id.
    _userId = visitorId;
    const std::string channel = channelText();
    msg.set_channel(channel);
    engine::log("channel,%s\n", channel.c_str());
    int parentId = 0;
    if (readParentId(parentId)) {
        msg.set_parentid(parentId);
        engine::log("rrrrr,%d\n", parentId);
    }
    if (!login3rdUid.empty()) msg.set_login3rduid(login3rdUid);
    const std::string credential = AccountCredential::load();
    msg.set_password(credential.empty() ? kNoCredential : credential);
    sendRequest(CmdReqPresence, msg);
}

// Uses the user id held in memory, not the stored visitor id, and sends the connect action in
// place of the game-in one.
void SnakeManager::reConnectPresenceGame() {
    Snake::ReqPresence msg;
    msg.set_userid(_userId);
    msg.set_action(Snake::ReqPresence::ACT_CONNECT);
    msg.set_channel(channelText());
    sendRequest(CmdReqPresence, msg);
}

void SnakeManager::requestEnterRoom(int roomType) {
    Snake::ReqEnterRoom msg;
    msg.set_userid(_userId);
    msg.set_roomtype(roomType);
    sendRequest(CmdReqEnterRoom, msg);
}

void SnakeManager::regReqSubSrvEnterRoom() {
    Snake::ReqEnterRoom msg;
    msg.set_userid(_userId);
    msg.set_roomtype(_roomType);
    msg.set_data(_roomData);
    sendCombatRequest(CmdReqSubSrvEnterRoom, msg);
}

void SnakeManager::regReqSubSrvEnterRoom(int roomId, std::vector<robotRecord>& robots) {
    Snake::ReqEnterRoom msg;
    msg.set_userid(_userId);
    msg.set_roomtype(_roomType);
    msg.set_data(_roomData);
    msg.set_roomid(roomId);
    for (const robotRecord& record : robots) {
        Snake::Robot* robot = msg.add_robot();
        robot->set_robotid(record.robotid);
        robot->set_nickname(record.nickname);
        robot->set_skinid(record.skinid);
        robot->set_vision(record.vision);
    }
    sendCombatRequest(CmdReqSubSrvEnterRoom, msg);
    // The caller's list is emptied whatever the send returned. onRspSubServer appends to _robots,
    // so without this the next room would be given this room's robots as well.
    robots.clear();
}

// The argument is not used; _roomType decides. A sport room also sends its room id and robots,
// other rooms just type and data.
void SnakeManager::sendSubSrvEnterRoom(int) {
    if (_roomType == kSportRoomType) {
        regReqSubSrvEnterRoom(_roomId, _robots);
    } else {
        regReqSubSrvEnterRoom();
    }
}

void SnakeManager::requestControl(float radian, bool acc) {
    Snake::ReqControl msg;
    msg.set_roomid(_roomId);
    msg.set_userid(_userId);
    msg.set_radian(radian);
    msg.set_roomtype(_roomType);
    msg.set_acc(acc);
    sendCombatRequest(CmdReqControl, msg);
}

// Only tells the server. The match connection stays open until it is lost or dropped elsewhere.
void SnakeManager::requestExitRoom() {
    Snake::ReqExitRoom msg;
    msg.set_userid(_userId);
    msg.set_roomid(_roomId);
    msg.set_roomtype(_roomType);
    sendCombatRequest(CmdReqExitRoom, msg);
}

void SnakeManager::requestJustTime() {
    // Taken just before sending, as the start of the round trip that onRespJustTime completes.
    _clockRequestSent = getCurrentTime();
    Snake::TimeStamp msg;
    msg.set_timestamp(0);
    sendCombatRequest(CmdTimeStamp, msg);
}

void SnakeManager::requestRank(int rankNum) {
    Snake::ReqRank msg;
    msg.set_ranknum(rankNum);
    sendRequest(CmdReqRank, msg);
}

void SnakeManager::requestUserData() {
    Snake::ReqUserData msg;
    msg.set_userid(_userId);
    sendRequest(CmdReqUserData, msg);
}

void SnakeManager::regReqAlterUserData(const std::string& nickname, int sex) {
    Snake::Player msg;
    msg.set_userid(_userId);
    msg.set_nickname(nickname);
    msg.set_sex(sex != 0);
    sendRequest(CmdReqAlterUserData, msg);
}

void SnakeManager::requestBornPoint(float x, float y) {
    Snake::ReqBornPoint msg;
    msg.mutable_point()->set_x(x);
    msg.mutable_point()->set_y(y);
    msg.set_userid(_userId);
    msg.set_roomid(_roomId);
    msg.set_roomtype(_roomType);
    sendCombatRequest(CmdReqBornPoint, msg);
}

void SnakeManager::regReqBuyArticle(int articleId) {
    Snake::ReqBuyArticle msg;
    msg.set_articleid(articleId);
    msg.set_userid(_userId);
    sendRequest(CmdReqBuyArticle, msg);
}

void SnakeManager::requestLogout() {
    Snake::ReqLogout msg;
    msg.set_userid(_userId);
    sendRequest(CmdReqLogout, msg);
}

bool SnakeManager::regReqMailStatus(const std::vector<int>& ids, const std::vector<int>& statuses) {
    // The two lists are read in step by index, so too few statuses would read past the end. Extra
    // ones are ignored: 3 ids with 5 statuses send 3 pairs.
    if (statuses.size() < ids.size()) {
        engine::log("request %d refused: %zu mail ids but %zu statuses", CmdReqMailStatus, ids.size(),
                    statuses.size());
        return false;
    }
    Snake::ReqMailStatus msg;
    msg.set_userid(_userId);
    for (size_t i = 0; i < ids.size(); ++i) {
        msg.add_mailid(ids[i]);
        msg.add_mailstatus(statuses[i]);
    }
    return sendRequest(CmdReqMailStatus, msg);
}

void SnakeManager::ReqInviteFrid(int friendId, int status) {
    // Checked before the cast, so that only values the enum lists reach the message.
    if (!Snake::InvReqStatus_IsValid(status)) {
        engine::log("request %d refused: %d is no invitation status", CmdReqInviteFrid, status);
        return;
    }
    Snake::ReqInviteFrid msg;
    msg.set_userid(_userId);
    msg.set_friendid(friendId);
    msg.set_roomid(_roomId);
    msg.set_status(static_cast<Snake::InvReqStatus>(status));
    sendRequest(CmdReqInviteFrid, msg);
}

void SnakeManager::reqPortrait(const std::vector<int>& userIds, const std::vector<int64_t>& createTimes) {
    // Same rule as in regReqMailStatus, but the caller gets no result; a refusal shows only in the
    // log.
    if (createTimes.size() < userIds.size()) {
        engine::log("request %d refused: %zu user ids but %zu creation times", CmdReqPortrait, userIds.size(),
                    createTimes.size());
        return;
    }
    Snake::ReqPortrait msg;
    for (size_t i = 0; i < userIds.size(); ++i) {
        msg.add_userid(userIds[i]);
        msg.add_createtime(createTimes[i]);
    }
    sendRequest(CmdReqPortrait, msg);
}

void SnakeManager::regReqUseProper(int type) {
    Snake::ReqUseProper msg;
    msg.set_userid(_userId);
    msg.set_propertype(type);
    msg.set_roomtype(_roomType);
    msg.set_roomid(_roomId);
    sendCombatRequest(CmdReqUseProper, msg);
}

void SnakeManager::reqVersion(int apkVer, int resVer, const std::string& channel, int platId, const std::string& imei,
                              const std::string& imsi) {
    Snake::ReqVersion msg;
    msg.set_apkver(apkVer);
    msg.set_resver(resVer);
    msg.set_channel(channel);
    msg.set_platid(platId);
    msg.set_imei(imei);
    msg.set_imsi(imsi);
    sendRequest(CmdReqVersion, msg);
}

void SnakeManager::regReqShareAward() {
    Snake::ReqShareAward msg;
    msg.set_userid(_userId);
    sendRequest(CmdReqShareAward, msg);
}

// ---------------------------------------------------------------------------------------------------------
// Messages handled here

void SnakeManager::onRespJustTime(unsigned short, Message* message) {
    auto* reply = dynamic_cast<Snake::TimeStamp*>(message);
    if (!reply) return;
    // The reply is paired with the time of the last clock request sent.
    setClockSync(_clockRequestSent, getCurrentTime(), reply->timestamp());
}

// Merges the message into the lists rather than replacing them: records it does not mention stay.
// An id is looked for among the friends first, then among the requests, and only then is a new
// record made.
void SnakeManager::onFriendList(unsigned short, Message* message) {
    auto* list = dynamic_cast<Snake::RspFridList*>(message);
    if (!list) return;
    auto byId = [](std::vector<std::unique_ptr<friendmsg>>& records, int id) {
        return std::find_if(records.begin(), records.end(),
                            [id](const std::unique_ptr<friendmsg>& record) { return record->friendid == id; });
    };
    for (const Snake::objFriend& entry : list->frid()) {
        auto asFriend = byId(friends, entry.friendid());
        if (asFriend != friends.end() && entry.has_status() && entry.status() == Snake::STATUS_DELETE) {
            friends.erase(asFriend);
            // The erase has made the iterator invalid, so nothing below may use it.
            continue;
        }
        friendmsg* record = nullptr;
        // Owns a record only while it is new; when it stays null, record points into one of the
        // lists.
        std::unique_ptr<friendmsg> fresh;
        if (asFriend != friends.end()) {
            record = asFriend->get();
        } else {
            auto asRequest = byId(requests, entry.friendid());
            if (asRequest != requests.end()) {
                record = asRequest->get();
            } else {
                fresh = std::make_unique<friendmsg>();
                record = fresh.get();
            }
        }
        record->friendid = entry.friendid();
        if (entry.has_friendname()) record->name = entry.friendname();
        if (entry.has_sex()) record->sex = entry.sex() ? 1 : 0;
        if (entry.has_online()) record->online = entry.online();
        // Falls back to -1 when the entry has no portrait id, while name, sex, online state and
        // picture keep their old values when absent.
        record->portraitid =
            entry.has_portrait() && entry.portrait().has_portraitid() ? entry.portrait().portraitid() : -1;
        if (entry.has_portrait() && entry.portrait().has_portrait()) record->portrait = entry.portrait().portrait();
        // A known record was updated in place and already has its list.
        if (!fresh) continue;
        // A new record is kept only as a request or a friend; any other status (or none) drops it.
        if (entry.has_status() && entry.status() == Snake::STATUS_IN) {
            requests.push_back(std::move(fresh));
        } else if (entry.has_status() && entry.status() == Snake::STATUS_BOTH) {
            friends.push_back(std::move(fresh));
        }
    }
}

void SnakeManager::onBroadMail(unsigned short, Message* message) {
    auto* broad = dynamic_cast<Snake::BroadMail*>(message);
    if (!broad) return;
    for (const Snake::Mail& mail : broad->mail()) {
        auto record = std::make_unique<myMail>();
        record->mailid = mail.mailid();
        record->mailtype = mail.mailtype();
        record->mailtitle = mail.mailtitle();
        record->mailvalue = mail.mailvalue();
        record->mailstatus = mail.mailstatus();
        record->data = mail.mailtype() == kMailTypeGold && mail.has_data() ? mail.data() : 0.f;
        // Each mail goes to the front, so a message with A then B leaves B, A and then the older
        // mail.
        _mails.insert(_mails.begin(), std::move(record));
    }
    // Sent once after the whole message is stored, so that listeners find the list complete.
    dispatchEvent(kBroadMailEvent);
}

void SnakeManager::onBroadGoldChange(unsigned short, Message* message) {
    auto* change = dynamic_cast<Snake::BroadGoldChange*>(message);
    if (!change) return;
    // Saturates, so that a hostile or broken change cannot wrap the balance around.
    const long long sum = static_cast<long long>(_money) + change->money();
    // A balance of 2147483000 with a change of 1000 sums to 2147484000 and is kept as 2147483647.
    // The sum must be made in the wider type, before the limits are applied.
    _money = static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, sum)));
}

void SnakeManager::onRspInviteFrid(unsigned short, Message* message) {
    auto* invitation = dynamic_cast<Snake::RspInviteFrid*>(message);
    if (!invitation) return;
    const int tag = runningSceneTag();
    // In a match or in the waiting room the message is dropped without a notice or an answer.
    if (tag == kPlaySceneTag || tag == kSportWaitSceneTag) return;
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return;
    if (invitation->status() == Snake::RspInvIn) {
        // Stored before the notice is shown, because ReqInviteFrid puts _roomId into the player's
        // answer.
        _roomId = invitation->roomid();
        if (UI_Notice* notice = UI_Notice::create()) {
            notice->noticeSportWait(invitation->friendid());
            scene->addChild(notice);
        }
        return;
    }
    std::string text;
    // Puts the friend's name before the text; for an id that is not in the list the text stands
    // alone.
    for (const auto& entry : friends) {
        if (entry->friendid == invitation->friendid()) text += entry->name;
    }
    text += CommStr::getCommStr()->getStr(
        invitation->status() == Snake::RspInvRef ? kInviteRefusedText : kInviteFailedText, 0);
    if (UI_Notice* notice = UI_Notice::create()) {
        notice->noticeInit(UI_Notice::kSelfClosingText, text);
        scene->addChild(notice);
    }
}

void SnakeManager::onRspSubServer(unsigned short, Message* message) {
    auto* sub = dynamic_cast<Snake::RspSubServer*>(message);
    if (!sub) return;
    // This only starts the connection. The room id, robots and data stored below are read when
    // onConnect sends the room request, so they must be in place before that call comes.
    connectGameServer(sub->ip(), sub->port());
    if (sub->has_roomid()) {
        _roomId = sub->roomid();
        for (const Snake::Robot& robot : sub->robot()) {
            _robots.push_back(robotRecord{robot.robotid(), robot.nickname(), robot.skinid(), robot.vision()});
        }
    }
    // Emptied when the message has none, so that data of an earlier room is not sent for this one.
    // The best-player fields below keep their old values instead.
    _roomData = sub->has_data() ? sub->data() : std::string();
    if (sub->has_bestid()) _bestId = sub->bestid();
    if (sub->has_bestname()) _bestName = sub->bestname();
    if (sub->has_bestdata()) _bestData = sub->bestdata();
    if (sub->has_bestmess()) _bestMess = sub->bestmess();
}

// ---------------------------------------------------------------------------------------------------------
// Client state

void SnakeManager::setBest(int bestId, const std::string& bestName, float bestData, int bestMess) {
    _bestId = bestId;
    _bestName = bestName;
    _bestData = bestData;
    _bestMess = bestMess;
}

void SnakeManager::setRoom(int roomId, int roomType) {
    _roomId = roomId;
    _roomType = roomType;
}

bool SnakeManager::hasUnreadMail() const {
    return std::any_of(_mails.begin(), _mails.end(),
                       [](const std::unique_ptr<myMail>& mail) { return mail->mailstatus == Snake::Mail_UnRead; });
}

void SnakeManager::setMyMail(const std::vector<myMail>& mails) {
    // Adds copies to the mails already held, each at the front, so a list 1, 2, 3 ends up as 3, 2,
    // 1.
    for (const myMail& mail : mails) _mails.insert(_mails.begin(), std::make_unique<myMail>(mail));
}

int64_t SnakeManager::getCurrentTime() const {
    engine::TimeOfDay now = engine::Clock::timeOfDay();
    // Milliseconds since the second in which the manager was created. With a start at second 1000,
    // a time of 1002 s and 345678 µs gives 2 * 1000 + 345 = 2345.
    return (now.seconds - _startSeconds) * 1000 + now.microseconds / 1000;
}

int64_t SnakeManager::getLocalTime(int64_t serverTime) const {
    // Moves a server time onto the scale of getCurrentTime(), using the pair of stamps from the
    // last clock sync. If server stamp 50000 was matched to local 1040, server time 50200 becomes
    // 1240.
    return serverTime - _serverStamp + _localStamp;
}

void SnakeManager::setClockSync(int64_t requestSent, int64_t replyReceived, int64_t serverStamp) {
    _clockRequestSent = requestSent;
    _clockReplyReceived = replyReceived;
    _serverStamp = serverStamp;
    // Takes the server's stamp as made halfway through the round trip, that is, with both
    // directions equally slow. A request sent at 1000 and answered at 1080 puts it at 1040; on an
    // uneven link the error is at most half the round trip.
    _localStamp = requestSent + (replyReceived - requestSent) / 2;
}

// The process-wide client manager, the single point through which every screen talks to the servers. It
// owns the lobby connection (to the game server) and the match connection (to the room server the lobby
// names), keeps the command id -> handler table through which decoded messages reach the screens, builds
// and sends every request, handles the clock reply, mail, friend lists, invitations, gold changes and the
// room-server address itself, and reconnects the lobby connection. It also holds the logged-in player's
// values, the room, the record holder, the mail and friend lists and the client clock. Everything here runs
// on the main thread: connection callbacks come from the network's per-frame drain.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/GameValues.h"
#include "net/SocketClientHandler.h"

namespace google {
namespace protobuf {
class Message;
}
}  // namespace google

class SocketClient;

// One mail of the player, newest first in the manager's list.
struct myMail {
    int mailid = 0;
    int mailtype = 0;        // 1 is a gold mail; other values are text mails
    std::string mailtitle;
    std::string mailvalue;
    int mailstatus = 0;      // unread 0, read 1, gold taken 2, deleted 3
    float data = 0.f;        // gold attached; kept only for gold mails that carry it, else 0
};

// One friend or one incoming friend request.
struct friendmsg {
    int friendid = 0;
    bool online = false;
    std::string portrait;    // picture bytes, empty when none
    std::string name;
    int sex = 0;             // 1 shows the male sign, anything else the female sign
    int portraitid = -1;     // built-in picture number, -1 when none
};

// One robot the room server asks the client to bring into a sport room.
struct robotRecord {
    int robotid = 0;
    std::string nickname;
    int skinid = 0;
    int vision = 0;
};

class SnakeManager : public SocketClientHandler {
public:
    // A message handler: (command id, message). The message belongs to the frame it came in and is gone
    // when the handler returns; a handler that keeps data copies it.
    using MsgHandler = std::function<void(unsigned short, google::protobuf::Message*)>;

    // The game server's endpoint until setServerEndpoint names another: the local server.
    static constexpr const char* kDefaultServerHost = "127.0.0.1";
    static constexpr int kDefaultServerPort = 21000;
    static constexpr int kConnectTimeoutSeconds = 60;
    // Lobby reconnect attempts after a loss before the player is told the server is gone.
    static constexpr int kMaxReconnects = 5;
    static constexpr int kLostServerNoticeTag = 404;
    static constexpr int kLostServerNoticeZOrder = 100;
    static constexpr int kLostServerText = 122;
    static constexpr int kInviteRefusedText = 146;
    static constexpr int kInviteFailedText = 147;
    // A gap longer than this between two handled messages is logged.
    static constexpr int64_t kSlowMessageGapMs = 100;
    // Longest channel text sent at login.
    static constexpr int kChannelLength = 255;
    // Entry of the installation package that holds the inviting parent's id (4 bytes, little-endian).
    static constexpr const char* kParentIdEntry = "vellparentuid.dat";

    // Custom events of the engine's dispatcher. The open and close events follow the lobby connection (the
    // close event also the match connection while a match runs); the error event is the name play scenes
    // listen to beside them, which this manager never sends since an error is reported as a close.
    static constexpr const char* kOpenEvent = "onOpenEvent";
    static constexpr const char* kCloseEvent = "onCloseEvent";
    static constexpr const char* kErrorEvent = "onErrorEvent";
    static constexpr const char* kBroadMailEvent = "onBroadMail";

    // Scene tags the manager looks at: a running match, the sport waiting room.
    static constexpr int kPlaySceneTag = 2;
    static constexpr int kSportWaitSceneTag = 10;
    // The room type whose entry brings the robots the room server named.
    static constexpr int kSportRoomType = game::kSportRoom;

    // Command ids of the messages the manager sends or handles itself.
    enum Command : unsigned short {
        CmdReqPresence = 0,
        CmdReqEnterRoom = 2,
        CmdReqControl = 5,
        CmdReqExitRoom = 12,
        CmdTimeStamp = 14,
        CmdReqRank = 15,
        CmdReqUserData = 17,
        CmdReqAlterUserData = 19,
        CmdReqBornPoint = 21,
        CmdReqBuyArticle = 24,
        CmdReqLogout = 27,
        CmdBroadMail = 29,
        CmdReqMailStatus = 30,
        CmdRspFridList = 32,
        CmdReqInviteFrid = 33,
        CmdRspInviteFrid = 34,
        CmdReqPortrait = 36,
        CmdBroadGoldChange = 39,
        CmdReqUseProper = 40,
        CmdReqVersion = 41,
        CmdReqShareAward = 43,
        CmdRspSubServer = 45,
        CmdReqSubSrvEnterRoom = 46,
    };

    static SnakeManager* getInstance();

    // --- Connections and dispatch ---

    // The game server connectServer() uses (the desktop's --server setting). A process-wide setting that
    // can be made before the manager exists, so that the host sets it before anything else starts.
    static void setServerEndpoint(const std::string& host, int port);
    static std::string getServerHost();
    static int getServerPort();
    // Opens the lobby connection to the game server endpoint.
    bool connectServer();
    // Replaces the lobby connection with a new one to host:port; true when the connect started.
    bool connectServer(const std::string& host, int port);
    // The same for the match connection.
    bool connectGameServer(const std::string& host, int port);
    // One more lobby attempt, or, after kMaxReconnects in a row, the lost-server notice; true when an
    // attempt was made.
    bool reconnect();
    bool getWebsocketConnected() const { return _lobbyConnected; }
    SocketClient* getSocket() const { return _lobby; }
    SocketClient* getCombatSocket() const { return _match; }
    int getReconnectCount() const { return _reconnectCount; }
    bool isReloginSet() const { return _relogin; }

    // Installs or replaces the handler of a command id.
    void regMsgHandler(unsigned short id, MsgHandler handler);
    // Removes it; nothing happens when none is installed.
    void unregMsgHandler(unsigned short id);
    bool hasMsgHandler(unsigned short id) const;
    // Calls the handler of id, if one is installed. The handler may install or remove handlers, its own
    // included, while it runs.
    void dispathMsg(unsigned short id, google::protobuf::Message* message);

    void onError(SocketClient* client, int code) override;
    void onConnect(SocketClient* client) override;
    void onHandler(SocketClient* client) override;
    void onClose(SocketClient* client) override;

    // Frames the message and queues it on the lobby (sendRequest) or match (sendCombatRequest) connection.
    // Dropped without notice when that connection is absent or not connected; refused with a log line when
    // the message lacks a required field or would not fit in a frame. True when the frame was queued.
    bool sendRequest(unsigned short id, const google::protobuf::Message& message);
    bool sendCombatRequest(unsigned short id, const google::protobuf::Message& message);

    // Returns the manager to its state at construction as far as the servers are concerned: both
    // connections closed without events, no reconnect count, no re-login, the handler table back to the
    // manager's own entries. The player's values are kept. For a fresh engine, as each test starts one.
    void resetSession();

    // --- Requests ---

    // Login: user id from "visitorID", channel, parent id from the package, login3rdUid when not empty,
    // the stored credential (or "0"). From then on every new lobby connection logs in again.
    void requestPresenceGame(const std::string& login3rdUid);
    // The re-login of a reopened lobby connection.
    void reConnectPresenceGame();
    void requestEnterRoom(int roomType);
    // Entering the room on the room server: stored room type and room data.
    void regReqSubSrvEnterRoom();
    // The same with a room id and the robots to bring; the robot list is emptied afterwards.
    void regReqSubSrvEnterRoom(int roomId, std::vector<robotRecord>& robots);
    // The robot form with the stored room id and robots in a sport room, the plain form otherwise.
    void sendSubSrvEnterRoom(int unused);
    void requestControl(float radian, bool acc);
    void requestExitRoom();
    // The clock request; remembers when it was sent.
    void requestJustTime();
    void requestRank(int rankNum);
    void requestUserData();
    void regReqAlterUserData(const std::string& nickname, int sex);
    void requestBornPoint(float x, float y);
    void regReqBuyArticle(int articleId);
    void requestLogout();
    // The two lists pairwise; refused with a log line when statuses is shorter than ids. True when the
    // request was queued on the lobby connection (so that an answer will come).
    bool regReqMailStatus(const std::vector<int>& ids, const std::vector<int>& statuses);
    // The invitation request or answer for the stored room id.
    void ReqInviteFrid(int friendId, int status);
    // Portraits of the users, each with the creation time of the copy already held; refused with a log
    // line when createTimes is shorter than userIds.
    void reqPortrait(const std::vector<int>& userIds, const std::vector<int64_t>& createTimes);
    void regReqUseProper(int type);
    void reqVersion(int apkVer, int resVer, const std::string& channel, int platId, const std::string& imei,
                    const std::string& imsi);
    void regReqShareAward();

    // --- Messages the manager handles itself ---

    void onRespJustTime(unsigned short id, google::protobuf::Message* message);
    // Also given the list inside the login answer by the start screen.
    void onFriendList(unsigned short id, google::protobuf::Message* message);
    void onBroadMail(unsigned short id, google::protobuf::Message* message);
    void onBroadGoldChange(unsigned short id, google::protobuf::Message* message);
    void onRspInviteFrid(unsigned short id, google::protobuf::Message* message);
    void onRspSubServer(unsigned short id, google::protobuf::Message* message);

    // --- Client state ---

    int getUserId() const { return _userId; }
    void setUserid(int userId) { _userId = userId; }
    const std::string& getNickName() const { return _nickName; }
    void setNickname(const std::string& name) { _nickName = name; }
    int getAccountType() const { return _accountType; }
    void setAccountType(int type) { _accountType = type; }
    const std::string& getPortraitUrl() const { return _portraitUrl; }
    void setPortraitUrl(const std::string& url) { _portraitUrl = url; }
    int getSex() const { return _sex; }
    void setSex(int sex) { _sex = sex; }
    int getSkinID() const { return _skinId; }
    void setSkinID(int skinId) { _skinId = skinId; }
    int getMoney() const { return _money; }
    void setMoney(int money) { _money = money; }
    int getEffect() const { return _effect; }
    void setEffect(int effect) { _effect = effect; }

    int getBestId() const { return _bestId; }
    const std::string& getBestName() const { return _bestName; }
    float getBestData() const { return _bestData; }
    int getBestMess() const { return _bestMess; }
    // The room's record holder, as the room server's answer names it; all four values are replaced.
    void setBest(int bestId, const std::string& bestName, float bestData, int bestMess);

    void setRoom(int roomId, int roomType);
    int getRoomId() const { return _roomId; }
    int getRoomType() const { return _roomType; }
    int getFriendIdMask() const { return _friendIdMask; }

    // The lists are the manager's; screens edit them in place. Records keep their address while listed.
    std::vector<std::unique_ptr<myMail>>& getAllMail() { return _mails; }
    // Whether any listed mail is still unread (the bar's mail mark).
    bool hasUnreadMail() const;
    // Each given mail is copied to the front of the list in list order, so later mails end up ahead.
    void setMyMail(const std::vector<myMail>& mails);
    std::vector<std::unique_ptr<friendmsg>>& getFriends() { return friends; }
    std::vector<std::unique_ptr<friendmsg>>& getRequests() { return requests; }
    std::vector<robotRecord>& getRobots() { return _robots; }
    std::string& getRoomData() { return _roomData; }

    // The font of every system-font text label of the game.
    std::string getFonts() const { return "Arial"; }

    // Milliseconds since the manager was created; the one clock that is compared with server times.
    int64_t getCurrentTime() const;
    // The client time that corresponds to a server time, once the clock has been synchronised.
    int64_t getLocalTime(int64_t serverTime) const;
    // Records one clock exchange: the reply is taken to have been stamped at the middle of the exchange.
    void setClockSync(int64_t requestSent, int64_t replyReceived, int64_t serverStamp);
    void setClockRequestSent(int64_t requestSent) { _clockRequestSent = requestSent; }
    int64_t getClockRequestSent() const { return _clockRequestSent; }

private:
    SnakeManager();
    ~SnakeManager() override;
    SnakeManager(const SnakeManager&) = delete;
    SnakeManager& operator=(const SnakeManager&) = delete;

    int _userId = -1;
    std::string _nickName;
    int _accountType = 0;
    std::string _portraitUrl;
    int _sex = 0;
    int _skinId = 0;
    int _money = 0;
    int64_t _startSeconds = 0;
    int64_t _clockRequestSent = 0;
    int64_t _clockReplyReceived = 0;
    int64_t _serverStamp = 0;
    int64_t _localStamp = 0;
    int _roomId = -1;
    int _roomType = 0;
    int _friendIdMask;
    std::vector<std::unique_ptr<myMail>> _mails;
    std::vector<std::unique_ptr<friendmsg>> friends;
    std::vector<std::unique_ptr<friendmsg>> requests;
    int _effect = -1;
    int _bestId = 0;
    std::string _bestName;
    float _bestData = 0.f;
    int _bestMess = 0;
    std::string _roomData;
    std::vector<robotRecord> _robots;

    // Both connections hold one reference of their own, released when the field is cleared.
    SocketClient* _lobby = nullptr;
    SocketClient* _match = nullptr;
    std::map<unsigned short, MsgHandler> _handlers;
    bool _lobbyConnected = false;
    int _reconnectCount = 0;
    bool _relogin = false;
    // When the previous message was handled, for the slow-message log line.
    int64_t _lastHandled = 0;

    void installOwnHandlers();
    // A new client with a new decoder and this manager as handler, connecting to host:port.
    SocketClient* openConnection(const std::string& host, int port);
    // Closes, removes from the network and releases a connection; the field is cleared.
    static void dropConnection(SocketClient*& connection);
    bool sendOn(SocketClient* connection, unsigned short id, const google::protobuf::Message& message);
    void lobbyLost();
    void matchLost();
    // The inviting parent's id from the installation package; false when there is none.
    static bool readParentId(int& parentId);
    static int runningSceneTag();
};

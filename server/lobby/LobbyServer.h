// The lobby server: logins and sessions, the version check, portraits, room assignment and the sport
// waiting rooms. A connection's identity is its login: before it only the login and the version check
// are served, after it every frame's header user id and every user id field must name the logged-in
// account, and a frame that does not is the end of that connection.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "msg_snakesgame.pb.h"
#include "lobby/LobbyServices.h"
#include "lobby/MailDropFolder.h"
#include "lobby/PlayerRelay.h"
#include "lobby/SocialServices.h"
#include "lobby/SportLobby.h"
#include "lobby/VersionManifest.h"
#include "net/Connection.h"
#include "store/StoreLocation.h"

class RoomPlacement;
struct RoomPlace;
class Store;
class TicketSigner;

struct LobbySettings {
    std::string dataDir = ".";
    // Where the lobby services keep their part: the accounts' store; none = the SQLite file in dataDir.
    std::optional<StoreLocation> store;
    std::string httpBaseUrl;  // "" = no HTTP side
    int32_t startingGold = 1000;  // a new guest's balance
    SocialSettings social;
};

class LobbyServer : public ConnectionHandler {
public:
    // How long after its lobby connection dropped a session can be taken up again by a re-login from the
    // same address (ACT_CONNECT carries no credential).
    static constexpr int64_t kReloginWindowMs = 5 * 60 * 1000;
    // Portraits answered per ReqPortrait at most.
    static constexpr int kMaxPortraitsPerRequest = 64;

    // relay null: the players of this process only (LocalPlayerRelay).
    LobbyServer(Store& store, const TicketSigner& tickets, RoomPlacement& rooms, const LobbySettings& settings,
                std::unique_ptr<PlayerRelay> relay = nullptr);
    ~LobbyServer() override;

    // "http://host:port/" of the HTTP side: guests then get a drawn portrait served there, and manifest
    // urls without a scheme are taken relative to it.
    void setHttpBaseUrl(const std::string& url);
    void stop();
    size_t onlineCount() const { return _online.size(); }
    // Sends the mails waiting in the data directory's mailbox folder (MailDropFolder).
    void checkMailbox();
    SocialServices& social() { return *_social; }

    void onMessage(const std::shared_ptr<Connection>& conn, const FrameHeader& header,
                   const google::protobuf::Message& msg) override;
    void onClosed(const std::shared_ptr<Connection>& conn) override;

private:
    void onPresence(const std::shared_ptr<Connection>& conn, const FrameHeader& header, const Snake::ReqPresence& req);
    void onRelogin(const std::shared_ptr<Connection>& conn, const Snake::ReqPresence& req);
    void onEnterRoom(const std::shared_ptr<Connection>& conn, const Snake::ReqEnterRoom& req);
    void onPortrait(const std::shared_ptr<Connection>& conn, const Snake::ReqPortrait& req);
    void bindSession(const std::shared_ptr<Connection>& conn, int32_t userId);
    void endSession(const std::shared_ptr<Connection>& conn);
    // The portrait url of a guest with no picture of its own, its picture drawn on first use; "" when
    // the HTTP side is off or the picture cannot be written.
    std::string guestPortraitUrl(const Account& account) const;
    std::string portraitFolder() const;
    void sendSubServer(const std::shared_ptr<Connection>& conn, const RoomPlace& place, int roomType,
                       const std::vector<Snake::Robot>& robots);

    struct RecentSession {
        std::string address;
        int64_t endedAtMs = 0;
    };

    Store& _store;
    const TicketSigner& _tickets;
    RoomPlacement& _rooms;
    LobbySettings _settings;
    VersionManifest _manifest;
    SportLobby _sport;
    std::unique_ptr<LobbyServices> _services;
    std::unique_ptr<PlayerRelay> _relay;
    std::unique_ptr<SocialServices> _social;
    MailDropFolder _mailbox;
    std::map<int32_t, std::shared_ptr<Connection>> _online;  // user id -> its lobby connection
    std::map<int32_t, RecentSession> _recent;                // sessions whose connection dropped
};

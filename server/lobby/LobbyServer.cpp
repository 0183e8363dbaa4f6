/*
 * Turns client frames into sessions, room assignments and portrait replies. onMessage answers
 * version and presence requests first, then demands a bound session whose id equals the header's
 * before it serves anything else. conn->userId and _online together say who is logged in:
 * bindSession sets both, endSession clears both, and a negative id marks a connection without an
 * account. A dropped connection leaves an entry in _recent, which onRelogin uses up to bind the
 * account again. Room requests end in sendSubServer, directly or through the sport lobby's
 * callback. No lock guards these maps, so calls must not overlap.
 */
#include "lobby/LobbyServer.h"

#include "CommandId.h"
#include "Log.h"
#include "ServerClock.h"
#include "WireRecords.h"
#include "http/GuestPortrait.h"
#include "http/HttpFileServer.h"
#include "lobby/Credential.h"
#include "lobby/LocalPlayerRelay.h"
#include "lobby/RoomPlacement.h"
#include "room/Ticket.h"
#include "store/Store.h"

namespace {

// The header user id of a client that has not logged in yet: -1, or the id it remembers (or 0).
bool plausibleBeforeLogin(int32_t headerUserId, int32_t fieldUserId) {
    return headerUserId == -1 || headerUserId == 0 || headerUserId == fieldUserId;
}

// Where the lobby's parts of the store are: the accounts' store, by default the SQLite file in dataDir.
StoreLocation storeOf(const LobbySettings& settings) {
    return settings.store.value_or(StoreLocation::inDataDir(settings.dataDir));
}
}  // namespace

// Members are built in the order the class declares them, not the order listed here. _relay and
// _sport must be declared before _social, which is handed references to both.
LobbyServer::LobbyServer(Store& store, const TicketSigner& tickets, RoomPlacement& rooms,
                         const LobbySettings& settings, std::unique_ptr<PlayerRelay> relay)
    : _store(store),
      _tickets(tickets),
      _rooms(rooms),
      _settings(settings),
      _manifest(settings.dataDir + "/" + VersionManifest::kFileName),
      _sport(rooms, [this](const std::shared_ptr<Connection>& conn, const RoomPlace& place,
                           const std::vector<Snake::Robot>& robots) {
          sendSubServer(conn, place, static_cast<int>(sim::RoomType::Sport), robots);
      }),
      _services(LobbyServices::open(store, storeOf(settings), settings.dataDir)),
      _relay(relay ? std::move(relay) : std::make_unique<LocalPlayerRelay>()),
      _social(std::make_unique<SocialServices>(store, SocialServices::openStore(storeOf(settings)), *_relay, _sport,
                                               settings.social)),
      _mailbox(settings.dataDir + "/" + MailDropFolder::kFolderName) {}

LobbyServer::~LobbyServer() = default;

// Two copies are kept in step: the one in _settings builds portrait addresses, the other belongs
// to the version manifest.
void LobbyServer::setHttpBaseUrl(const std::string& url) {
    _settings.httpBaseUrl = url;
    _manifest.setBaseUrl(url);
}

std::string LobbyServer::portraitFolder() const {
    return _settings.dataDir + "/" + HttpFileServer::kPortraitFolder;
}

// Gives an address only to an account with neither a picture nor a picture address of its own, and
// only when a base address is set. The file is ensured first, so the address handed out has a
// picture behind it.
std::string LobbyServer::guestPortraitUrl(const Account& account) const {
    if (_settings.httpBaseUrl.empty() || !account.portrait.empty() || !account.portraitUrl.empty()) return {};
    if (!GuestPortrait::ensure(portraitFolder(), account.userId)) {
        Log::error("lobby: the portrait of %d could not be written", account.userId);
        return {};
    }
    // No slash is added after the base address, so it must end in one: id 7 gives the base
    // followed by portrait/7.png.
    return _settings.httpBaseUrl + HttpFileServer::kPortraitFolder + "/" + GuestPortrait::fileName(account.userId);
}

void LobbyServer::checkMailbox() {
    _mailbox.collect([this](const MailDropFolder::OperatorMail& mail) {
        return _social->sendMail(mail.to, mail.everyone, mail.draft);
    });
}

void LobbyServer::stop() {
    // A copy is walked, so that a close which leads back to onClosed, where _online loses the
    // entry, can't invalidate the iteration. It also keeps the connections alive meanwhile.
    const auto online = _online;
    for (auto& entry : online) entry.second->close("server stopping");
}

// The casts below trust cmdId to tell the message's type, so the caller must have parsed msg as
// the type belonging to that command.
void LobbyServer::onMessage(const std::shared_ptr<Connection>& conn, const FrameHeader& header,
                            const google::protobuf::Message& msg) {
    if (header.cmdId == Cmd::ReqVersion) {
        Snake::RspVersion rsp;
        _manifest.answer(static_cast<const Snake::ReqVersion&>(msg), rsp);
        conn->send(Cmd::RspVersion, rsp);
        return;
    }
    // Handled before the session checks because onPresence has its own header rule, which also
    // covers a client that has no id yet.
    if (header.cmdId == Cmd::ReqPresence) {
        onPresence(conn, header, static_cast<const Snake::ReqPresence&>(msg));
        return;
    }
    if (conn->userId < 0) {
        Log::warn("lobby: command %u before login from %s refused", unsigned(header.cmdId), conn->peer().c_str());
        return;
    }
    if (header.userId != conn->userId) {
        Log::warn("lobby: header user id %d on the session of %d", header.userId, conn->userId);
        conn->close("forged header user id");
        return;
    }
    switch (header.cmdId) {
        case Cmd::ReqEnterRoom: {
            onEnterRoom(conn, static_cast<const Snake::ReqEnterRoom&>(msg));
            return;
        }
        case Cmd::ReqImReady: {
            // The body carries a user id of its own, which has to agree with the session just as
            // the header's does. A ready call that the sport lobby turns down also ends the
            // connection.
            const auto& req = static_cast<const Snake::ReqImReady&>(msg);
            if (req.userid() != conn->userId ||
                !_sport.ready(conn->userId, req.roomid(), req.ifready(), ServerClock::nowMs())) {
                conn->close("ready request outside the session's seat");
            }
            return;
        }
        case Cmd::ReqLogout: {
            if (static_cast<const Snake::ReqLogout&>(msg).userid() != conn->userId) {
                conn->close("logout of another account");
                return;
            }
            Log::info("lobby: player %d logged out", conn->userId);
            // The connection itself stays open with its id reset to -1, so the client can log in
            // on it again.
            endSession(conn);
            return;
        }
        case Cmd::ReqPortrait:
            onPortrait(conn, static_cast<const Snake::ReqPortrait&>(msg));
            return;
        default:
            // The first of the two that returns true has dealt with the command. One that neither
            // takes is logged and the connection stays up.
            if (_services->handle(conn, header.cmdId, msg)) return;
            if (_social->handle(conn, header.cmdId, msg)) return;
            Log::debug("lobby: command %u not served", unsigned(header.cmdId));
    }
}

void LobbyServer::onPresence(const std::shared_ptr<Connection>& conn, const FrameHeader& header,
                             const Snake::ReqPresence& req) {
    const bool loggedIn = conn->userId >= 0;
    // Once logged in, the header must name the session's account. Before that, a header of 42
    // passes with a user id field of 42 but not with 7.
    if (loggedIn ? header.userId != conn->userId : !plausibleBeforeLogin(header.userId, req.userid())) {
        Log::warn("lobby: login frame with header user id %d for user %d refused", header.userId, req.userid());
        conn->close("forged header user id");
        return;
    }
    if (req.action() == Snake::ReqPresence::ACT_CONNECT) {
        onRelogin(conn, req);
        return;
    }
    if (req.action() == Snake::ReqPresence::ACT_GAME_OUT) {
        // A request that names another account is ignored without closing anything.
        if (loggedIn && req.userid() == conn->userId) endSession(conn);
        return;
    }
    // Other actions are full logins. A session already on this connection ends first, even if the
    // same account is about to return, so its sport seat is given up.
    if (loggedIn) endSession(conn);

    std::optional<Account> account;
    std::string issued;
    if (req.userid() > 0) {
        std::optional<CredentialHash> stored;
        // Two outcomes are kept apart: false means the store failed and the client should retry,
        // while true with stored left empty means there is no credential for this id, which leads
        // to a new guest account.
        if (!_store.loadCredential(req.userid(), stored)) {
            Log::error("lobby: the credential of account %d could not be read", req.userid());
            conn->close("account store failed");
            return;
        }
        if (stored && Credential::matches(req.password(), *stored)) {
            account = _store.loadAccount(req.userid());
            if (!account) {
                // The store failed under a valid login: a new guest account now would make the client
                // forget the one it has. It reconnects and tries again instead.
                Log::error("lobby: account %d could not be read", req.userid());
                conn->close("account store failed");
                return;
            }
        } else if (stored) {
            Log::warn("lobby: login to account %d from %s refused: credential does not match; a new guest account "
                      "is made",
                      req.userid(), conn->peerAddress().c_str());
        }
    }
    if (!account) {
        issued = Credential::issue();
        // Any failure to get random bytes or to hash leaves hash.hash empty. No account is then
        // created, and the login ends in the error below instead of storing an account nobody
        // could log in to.
        const CredentialHash hash = issued.empty() ? CredentialHash{} : Credential::hash(issued);
        if (!hash.hash.empty()) account = _store.createGuest(hash, _settings.startingGold);
        if (!account) {
            Log::error("lobby: no guest account could be made for %s", conn->peerAddress().c_str());
            conn->close("account store failed");
            return;
        }
        Log::info("lobby: guest account %d created", account->userId);
    }
    bindSession(conn, account->userId);
    Snake::RspPresence rsp;
    WireRecords::fillPlayer(*account, rsp.mutable_player());
    const std::string drawn = guestPortraitUrl(*account);
    if (!drawn.empty()) rsp.mutable_player()->set_portraiturl(drawn);
    // Sent just for an account made in this call: the store keeps only the hash, so the plain
    // credential can't be sent again later.
    if (!issued.empty()) rsp.set_password(issued);
    // Called before the reply is sent, so that anything it puts into rsp travels with it.
    // onRelogin passes null because it sends no such reply.
    _social->onSessionStarted(account->userId, &rsp);
    conn->send(Cmd::RspPresence, rsp);
    Log::info("lobby: player %d logged in from %s", account->userId, conn->peerAddress().c_str());
}

void LobbyServer::onRelogin(const std::shared_ptr<Connection>& conn, const Snake::ReqPresence& req) {
    if (conn->userId >= 0) return;  // already this session's account (checked against the header above)
    const int64_t now = ServerClock::nowMs();
    auto recent = _recent.find(req.userid());
    // Four conditions: a recorded drop of this id, the same peer address, no more than
    // kReloginWindowMs gone by, and no session of the account online. When one fails, the request
    // gets no answer but the connection stays open, so a full login can follow.
    const bool known = recent != _recent.end() && recent->second.address == conn->peerAddress() &&
                       now - recent->second.endedAtMs <= kReloginWindowMs && !_online.count(req.userid());
    if (!known) {
        Log::warn("lobby: re-login of %d from %s refused: no session of it dropped there lately", req.userid(),
                  conn->peerAddress().c_str());
        return;
    }
    // Each recorded drop allows a single re-login; the next one needs a new drop.
    _recent.erase(recent);
    bindSession(conn, req.userid());
    _social->onSessionStarted(req.userid(), nullptr);
    Log::info("lobby: player %d logged in again from %s", req.userid(), conn->peerAddress().c_str());
}

// Makes conn the one session of userId, pushing out an older connection if there is one. Binding
// the same connection again skips that part.
void LobbyServer::bindSession(const std::shared_ptr<Connection>& conn, int32_t userId) {
    auto old = _online.find(userId);
    if (old != _online.end() && old->second != conn) {
        // Keeps the old connection alive after the erase below removes the map's reference to it.
        std::shared_ptr<Connection> previous = old->second;
        _sport.leave(userId);
        // Must come before the close: with the id at -1, onClosed returns at once for the old
        // connection, so it neither records a drop nor ends the session being set up here.
        previous->userId = -1;
        _online.erase(old);
        previous->close("logged in on another connection");
    }
    conn->userId = userId;
    conn->markSessionStarted();
    _online[userId] = conn;
    _relay->attach(userId, conn);
}

// Calling it twice does no harm, since the first call sets the id to -1 and the second returns at
// the top. The relay and the social services are told only if conn is still the connection _online
// holds for the account.
void LobbyServer::endSession(const std::shared_ptr<Connection>& conn) {
    if (conn->userId < 0) return;
    const int32_t userId = conn->userId;
    _sport.leave(userId);
    auto it = _online.find(userId);
    const bool current = it != _online.end() && it->second == conn;
    // conn is a reference: a caller that passed the map's own element would lose it here, so pass
    // a pointer held elsewhere.
    if (current) _online.erase(it);
    conn->userId = -1;
    if (!current) return;
    _relay->detach(userId, conn);
    _social->onSessionEnded(userId);
}

// Only a connection that drops while logged in is recorded. After a logout the id is already -1,
// so no re-login is possible from it.
void LobbyServer::onClosed(const std::shared_ptr<Connection>& conn) {
    if (conn->userId < 0) return;
    const int32_t userId = conn->userId;
    auto it = _online.find(userId);
    if (it == _online.end() || it->second != conn) return;
    _recent[userId] = RecentSession{conn->peerAddress(), ServerClock::nowMs()};
    endSession(conn);
    // Old entries go when the map is touched, so it holds at most the window's worth of drops.
    const int64_t now = ServerClock::nowMs();
    for (auto r = _recent.begin(); r != _recent.end();) {
        // An entry exactly kReloginWindowMs old is kept, in line with the test in onRelogin that
        // still accepts it. erase returns the next entry, so the loop goes on from a valid
        // iterator.
        r = now - r->second.endedAtMs > kReloginWindowMs ? _recent.erase(r) : std::next(r);
    }
}

// A sport request only joins the sport lobby, and the reply comes later through the callback given
// to _sport. The two other room types are placed and answered right here.
void LobbyServer::onEnterRoom(const std::shared_ptr<Connection>& conn, const Snake::ReqEnterRoom& req) {
    if (req.userid() != conn->userId) {
        conn->close("room request for another account");
        return;
    }
    const int type = req.roomtype();
    if (type == static_cast<int>(sim::RoomType::Sport)) {
        const std::optional<Account> account = _store.loadAccount(conn->userId);
        if (account) _sport.join(conn, *account);
        return;
    }
    if (type != static_cast<int>(sim::RoomType::Endless) && type != static_cast<int>(sim::RoomType::TimeLimited)) {
        Log::warn("lobby: player %d asked for room type %d", conn->userId, type);
        conn->close("no such room type");
        return;
    }
    // Gives up any sport seat first, so the player isn't counted in a match while being sent to
    // another room.
    _sport.leave(conn->userId);
    const std::optional<RoomPlace> place = _rooms.place(type, ServerClock::nowMs());
    if (!place) {
        // The protocol has no refusal for this request: the client keeps its waiting notice until the
        // player leaves it. Only a lobby with no live room server of the type gets here.
        Log::warn("lobby: no room server serves room type %d now; player %d waits in vain", type, conn->userId);
        return;
    }
    sendSubServer(conn, *place, type, {});
}

// conn must be logged in, as the ticket is made out to conn->userId. robots matters only for a
// sport match; the other types pass an empty list.
void LobbyServer::sendSubServer(const std::shared_ptr<Connection>& conn, const RoomPlace& place, int roomType,
                                const std::vector<Snake::Robot>& robots) {
    Ticket ticket;
    ticket.userId = conn->userId;
    ticket.roomId = place.roomId;
    ticket.roomType = roomType;
    // Wall-clock time, because a room server in another process has to compare it with its own
    // clock; elapsed times within the lobby use nowMs.
    ticket.expiresAtMs = ServerClock::wallMs() + TicketSigner::kLifetimeMs;
    // Seats not filled by robots count as players: three robots leave kSeats - 3.
    if (roomType == static_cast<int>(sim::RoomType::Sport)) {
        // The match as set up here, for a room server in another process that opens it on first entry.
        ticket.players = SportLobby::kSeats - static_cast<int32_t>(robots.size());
        for (const Snake::Robot& r : robots) {
            ticket.robots.push_back(Ticket::Robot{r.robotid(), r.skinid(), r.vision(), r.nickname()});
        }
    }

    Snake::RspSubServer rsp;
    rsp.set_ip(place.host);
    rsp.set_port(place.port);
    // The client keeps the room id and robots only for a sport match, which names them when it enters.
    if (roomType == static_cast<int>(sim::RoomType::Sport)) {
        rsp.set_roomid(place.roomId);
        for (const Snake::Robot& r : robots) *rsp.add_robot() = r;
    }
    // All four always: the client keeps the previous values of fields that are absent.
    const std::optional<DayBest> best = _store.dayBest(roomType, ServerClock::today());
    // With no best result for the day these become 0 and an empty name, which clears what the
    // client showed before.
    rsp.set_bestid(best ? best->userId : 0);
    rsp.set_bestname(best ? best->nickname : std::string());
    rsp.set_bestdata(best ? static_cast<float>(best->mass) : 0.f);
    rsp.set_bestmess(best ? best->mass : 0);
    rsp.set_data(_tickets.issue(ticket));
    conn->send(Cmd::RspSubServer, rsp);
}

// The reply's three lists run in parallel, one entry in each per account found. Unknown ids are
// left out, so positions may differ from the request: for ids 5, 6, 7 with 6 unknown, the reply
// lists 5 and 7.
void LobbyServer::onPortrait(const std::shared_ptr<Connection>& conn, const Snake::ReqPortrait& req) {
    Snake::RspPortrait rsp;
    // Ids beyond the limit are dropped without notice, which bounds the store and file reads a
    // single request can cause.
    const int count = std::min(req.userid_size(), kMaxPortraitsPerRequest);
    for (int i = 0; i < count; ++i) {
        const std::optional<Account> account = _store.loadAccount(req.userid(i));
        if (!account) continue;
        rsp.add_userid(account->userId);
        Snake::UserPortrait* portrait = rsp.add_portrait();
        // The message carries picture bytes, not addresses: a guest's drawn picture goes as its bytes.
        const std::string drawn =
            guestPortraitUrl(*account).empty() ? std::string() : GuestPortrait::load(portraitFolder(), account->userId);
        // In order of preference: the account's own picture, the drawn guest picture, then the
        // skin's number. An account that has only a picture address gets the skin's number, as
        // nothing is drawn for it.
        if (!account->portrait.empty()) {
            portrait->set_portrait(account->portrait);
        } else if (!drawn.empty()) {
            portrait->set_portrait(drawn);
        } else {
            portrait->set_portraitid(account->skin);
        }
        // Indexed by the request's position, not the reply's, so the time stays with its id when
        // earlier ids were skipped. A missing time becomes 0 to keep the lists equally long.
        rsp.add_createtime(i < req.createtime_size() ? req.createtime(i) : 0);
    }
    conn->send(Cmd::RspPortrait, rsp);
}

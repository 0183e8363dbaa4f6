/*
 * Serves friend operations, room invitations, mail and share rewards for logged-in players. handle
 * casts each request to its type and passes it to a handler, which checks that the request names
 * the connection's own account, changes the store and then tells the players concerned through the
 * relay. Friends, mail and share totals live in the store, which may be null when it could not be
 * opened; invitations live only in memory, in _invitations. The relay is to be called on the io
 * thread only, so these methods belong there too.
 */
#include "lobby/SocialServices.h"

#include "CommandId.h"
#include "Log.h"
#include "ServerClock.h"
#include "lobby/PlayerRelay.h"
#include "lobby/SportLobby.h"
#include "store/Store.h"
#include "store/StoreLocation.h"

namespace {

constexpr const char* kWelcomeTitle = "Welcome";
constexpr const char* kWelcomeText = "Welcome to the arena! Take this gold for your first skin.";

// The mail of a draft: a gold mail when it carries gold.
SocialStore::MailDraft welcomeDraft(int32_t gold) {
    SocialStore::MailDraft draft;
    // Type and gold have to agree, because fillMail shows gold only for a mail of the gold type.
    // With a welcomeGold of 0 or less the mail becomes a plain one of type 0 carrying 0 gold.
    draft.type = gold > 0 ? SocialStore::kGoldMailType : 0;
    draft.title = kWelcomeTitle;
    draft.value = kWelcomeText;
    draft.gold = gold > 0 ? gold : 0;
    return draft;
}

}  // namespace

SocialServices::SocialServices(Store& accounts, std::unique_ptr<SocialStore> store, PlayerRelay& relay,
                               SportLobby& sport, const SocialSettings& settings)
    : _accounts(accounts), _store(std::move(store)), _relay(relay), _sport(sport), _settings(settings) {}

SocialServices::~SocialServices() = default;

// A null result is not fatal: the caller may still build the services with it, and each handler
// then refuses, ignores or answers with zeros.
std::unique_ptr<SocialStore> SocialServices::openStore(const StoreLocation& location) {
    std::string error;
    std::unique_ptr<SocialStore> store = location.openSocial(error);
    if (!store) Log::error("lobby: friends, mail and share awards are off: %s", error.c_str());
    return store;
}

// True means the command belongs here, even when the handler refused it; false leaves it to the
// caller. The casts are unchecked, so msg must already be of the type that cmdId stands for.
bool SocialServices::handle(const std::shared_ptr<Connection>& conn, uint16_t cmdId,
                            const google::protobuf::Message& msg) {
    switch (cmdId) {
        case Cmd::ReqFriendOper:
            onFriendOper(conn, static_cast<const Snake::ReqFriendOper&>(msg));
            return true;
        case Cmd::ReqInviteFrid:
            onInvite(conn, static_cast<const Snake::ReqInviteFrid&>(msg));
            return true;
        case Cmd::ReqMailStatus:
            onMailStatus(conn, static_cast<const Snake::ReqMailStatus&>(msg));
            return true;
        case Cmd::ReqShareAward:
            onShareAward(conn, static_cast<const Snake::ReqShareAward&>(msg));
            return true;
        case Cmd::AddCoin:
            onAddCoin(conn, static_cast<const Snake::AddCoin&>(msg));
            return true;
        default:
            return false;
    }
}

// Mail changes and share rewards are both answered with this one message, so the id is what tells
// the game which request the answer is for.
void SocialServices::answer(const std::shared_ptr<Connection>& conn, bool succ, int32_t id) {
    Snake::RspAlterUserData rsp;
    rsp.set_succ(succ);
    rsp.set_id(id);
    conn->send(Cmd::RspAlterUserData, rsp);
}

// --- Sessions ---

void SocialServices::onSessionStarted(int32_t userId, Snake::RspPresence* answer) {
    // The relay must already know this session: the pushes to friends at the end read the online
    // flag from it, and would otherwise show the player as offline.
    if (!_store) return;
    // Stored before the mails are read below, so that a new welcome mail is already in the login
    // answer. An empty result is a failure, and 0 means there is no new mail to announce.
    const std::optional<int32_t> welcome = _store->addWelcomeMail(userId, welcomeDraft(_settings.welcomeGold));
    if (!welcome) Log::error("lobby: the welcome mail of %d could not be stored", userId);
    if (answer) {
        fillFriends(userId, answer->mutable_frid());
        bool ok = false;
        // The call that fills ok runs once, before the first pass of the loop, so ok is valid
        // after the loop even when there were no mails.
        for (const SocialStore::Mail& mail : _store->mailsOf(userId, ok)) fillMail(mail, answer->mutable_mail()->add_mail());
        if (!ok) Log::error("lobby: the mails of %d could not be read", userId);
    } else if (welcome && *welcome) {
        // A session taken up again gets no login answer: the new mail comes on its own.
        bool ok = false;
        Snake::BroadMail broad;
        for (const SocialStore::Mail& mail : _store->mailsOf(userId, ok)) {
            if (mail.mailId == *welcome) fillMail(mail, broad.add_mail());
        }
        if (broad.mail_size()) _relay.deliver(userId, Cmd::BroadMail, broad);
    }
    bool ok = false;
    for (const SocialStore::FriendEntry& entry : _store->friendsOf(userId, ok)) {
        // The friend is the receiver and this player the subject: each friend online gets a fresh
        // entry for userId. Open requests are left out, as only confirmed friends follow each
        // other's presence.
        if (entry.kind == SocialStore::FriendEntry::Kind::Friend) pushEntry(entry.userId, userId, Snake::STATUS_BOTH);
    }
}

// The relay should have dropped the session before this call, because the entries pushed to
// friends take their online flag from it.
void SocialServices::onSessionEnded(int32_t userId) {
    // Drops the invitations this player received, with or without a store. Those it sent stay with
    // the invited players, and their room is tried only when they agree.
    _invitations.erase(userId);
    if (!_store) return;
    bool ok = false;
    for (const SocialStore::FriendEntry& entry : _store->friendsOf(userId, ok)) {
        if (entry.kind == SocialStore::FriendEntry::Kind::Friend) pushEntry(entry.userId, userId, Snake::STATUS_BOTH);
    }
}

// --- Friends ---

void SocialServices::fillFriend(const SocialStore::FriendEntry& entry, Snake::STATUS status,
                                Snake::objFriend* out) const {
    out->set_friendid(entry.userId);
    out->set_friendname(entry.nickname);
    out->set_status(status);
    out->set_online(_relay.isOnline(entry.userId));
    out->set_sex(entry.sex);
    // The game shows the picture of the worn skin, as on the boards.
    out->mutable_portrait()->set_portraitid(entry.skin);
}

// Needs a store; the caller checks for it. An entry that is neither a friend nor a request sent is
// a request received and goes out as STATUS_IN.
void SocialServices::fillFriends(int32_t userId, Snake::RspFridList* out) {
    bool ok = false;
    for (const SocialStore::FriendEntry& entry : _store->friendsOf(userId, ok)) {
        // Requests this player sent are nothing the game lists.
        if (entry.kind == SocialStore::FriendEntry::Kind::RequestOut) continue;
        fillFriend(entry, entry.kind == SocialStore::FriendEntry::Kind::Friend ? Snake::STATUS_BOTH : Snake::STATUS_IN,
                   out->add_frid());
    }
    if (!ok) Log::error("lobby: the friends of %d could not be read", userId);
}

// Sends userId a list holding the single entry about other. Call it after the store has changed,
// since the entry is read back from there. An offline receiver is skipped and finds the current
// state in its next login answer.
void SocialServices::pushEntry(int32_t userId, int32_t other, Snake::STATUS status) {
    if (!_relay.isOnline(userId)) return;
    Snake::RspFridList list;
    // These two statuses must not go through the lookup below: with the relation removed it would
    // find nothing, and the push would be dropped.
    if (status == Snake::STATUS_REFUSE || status == Snake::STATUS_DELETE) {
        // The relation is gone: the id and the status say all there is.
        Snake::objFriend* entry = list.add_frid();
        entry->set_friendid(other);
        entry->set_status(status);
    } else {
        // Read from the receiver's side, so the entry carries the name, sex and skin of other.
        const std::optional<SocialStore::FriendEntry> entry = _store->relation(userId, other);
        if (!entry) return;
        fillFriend(*entry, status, list.add_frid());
    }
    _relay.deliver(userId, Cmd::RspFridList, list);
}

// Success reaches the players as pushed list entries; a refused operation gets no answer, at most
// a log line. In each case the first argument to the store is the player acting and the second the
// one named in the request.
void SocialServices::onFriendOper(const std::shared_ptr<Connection>& conn, const Snake::ReqFriendOper& req) {
    if (req.userid() != conn->userId) {
        conn->close("friend operation for another account");
        return;
    }
    if (!_store) return;
    const int32_t me = conn->userId;
    const int32_t other = req.friendid();
    switch (req.opt()) {
        case Snake::OPT_ADD: {
            // The store decides what the request amounts to. When 5 adds 7 and the result is
            // Requested, 7 gets an entry for 5 with STATUS_IN; when it is BecameFriends, both get
            // an entry for the other with STATUS_BOTH.
            const SocialStore::AddFriend result = _store->addFriend(me, other);
            switch (result) {
                case SocialStore::AddFriend::Requested:
                    Log::info("lobby: player %d asked %d to be friends", me, other);
                    // The asker's lists show nothing of a request sent.
                    pushEntry(other, me, Snake::STATUS_IN);
                    return;
                case SocialStore::AddFriend::BecameFriends:
                    Log::info("lobby: players %d and %d are friends", me, other);
                    pushEntry(other, me, Snake::STATUS_BOTH);
                    pushEntry(me, other, Snake::STATUS_BOTH);
                    return;
                default:
                    Log::info("lobby: friend request of %d to %d refused (%d)", me, other, static_cast<int>(result));
                    return;
            }
        }
        case Snake::OPT_AGREE:
            // Here other is the one who asked and me the one who agrees. The store confirms that
            // such a request exists, so nobody becomes a friend by agreeing to a request never
            // made.
            if (!_store->agreeFriend(me, other)) {
                Log::info("lobby: player %d agreed to a request of %d that does not exist", me, other);
                return;
            }
            Log::info("lobby: players %d and %d are friends", me, other);
            pushEntry(other, me, Snake::STATUS_BOTH);
            pushEntry(me, other, Snake::STATUS_BOTH);
            return;
        case Snake::OPT_REFUSE:
            if (!_store->refuseFriend(me, other)) return;
            // Both sides are told, so that an entry still on either screen can go at once.
            pushEntry(other, me, Snake::STATUS_REFUSE);
            pushEntry(me, other, Snake::STATUS_REFUSE);
            return;
        case Snake::OPT_DELETE:
            if (!_store->removeFriend(me, other)) return;
            Log::info("lobby: players %d and %d are friends no more", me, other);
            pushEntry(other, me, Snake::STATUS_DELETE);
            pushEntry(me, other, Snake::STATUS_DELETE);
            return;
    }
}

// --- Invitations ---

void SocialServices::answerInvite(int32_t userId, int32_t friendId, Snake::InvRspStatus status, int32_t roomId) {
    Snake::RspInviteFrid rsp;
    rsp.set_friendid(friendId);
    if (roomId) rsp.set_roomid(roomId);
    rsp.set_status(status);
    _relay.deliver(userId, Cmd::RspInviteFrid, rsp);
}

void SocialServices::onInvite(const std::shared_ptr<Connection>& conn, const Snake::ReqInviteFrid& req) {
    if (req.userid() != conn->userId) {
        conn->close("invitation for another account");
        return;
    }
    const int32_t me = conn->userId;
    const int32_t other = req.friendid();
    switch (req.status()) {
        case Snake::ReqInvOut: {
            // The room is the one the inviter sits in, whatever the request names.
            const int32_t room = _sport.roomOf(me);
            // The null check has to come first, as areFriends needs the store. A room of 0 means
            // the inviter sits in none.
            if (!_store || !room || !_store->areFriends(me, other) || !_relay.isOnline(other)) {
                Log::info("lobby: invitation of %d to %d refused (room %d)", me, other, room);
                answerInvite(me, other, Snake::RspInvFail);
                return;
            }
            // Keyed by the invited player, then by the inviter. When 5 in room 40 invites 7,
            // _invitations[7][5] becomes 40 and 7 is told of friend 5 and room 40. Inviting again
            // overwrites the room, so only the latest counts.
            _invitations[other][me] = room;
            answerInvite(other, me, Snake::RspInvIn, room);
            Log::info("lobby: player %d invited %d into sport room %d", me, other, room);
            return;
        }
        case Snake::ReqInvRefuse:
        case Snake::ReqInvAgree: {
            auto mine = _invitations.find(me);
            // Only an invitation recorded here can be answered, so a client cannot enter a
            // friend's room by claiming to have been asked.
            if (mine == _invitations.end() || !mine->second.count(other)) {
                Log::info("lobby: player %d answered an invitation of %d that it does not have", me, other);
                return;
            }
            // The room is copied out before the erase destroys it. The invitation is used up
            // before anything else happens, so it is good for one answer only, and a player
            // without invitations left keeps no empty map.
            const int32_t room = mine->second[other];
            mine->second.erase(other);
            if (mine->second.empty()) _invitations.erase(mine);
            if (req.status() == Snake::ReqInvRefuse) {
                answerInvite(other, me, Snake::RspInvRef);
                return;
            }
            const std::optional<Account> account = _accounts.loadAccount(me);
            if (!account) return;
            // The game has opened its waiting room already: when the friend's room is gone or full, a
            // room of any players is better than an empty screen.
            if (!_sport.joinRoom(conn, *account, room)) {
                Log::info("lobby: sport room %d of %d has no seat for %d any more", room, other, me);
                _sport.join(conn, *account);
                // The inviter learns that the friend did not reach its room. When joinRoom
                // succeeds, nothing is sent to the inviter from here.
                answerInvite(other, me, Snake::RspInvFail);
            }
            return;
        }
    }
}

// --- Mail ---

void SocialServices::fillMail(const SocialStore::Mail& mail, Snake::Mail* out) {
    out->set_mailid(mail.mailId);
    out->set_mailtype(mail.type);
    out->set_mailtitle(mail.title);
    out->set_mailvalue(mail.value);
    out->set_mailstatus(mail.status);
    // Gold that was taken is not shown again: the game would offer to take it once more.
    if (mail.type == SocialStore::kGoldMailType && mail.gold > 0 && !mail.goldTaken)
        out->set_data(static_cast<float>(mail.gold));
}

void SocialServices::onMailStatus(const std::shared_ptr<Connection>& conn, const Snake::ReqMailStatus& req) {
    if (req.userid() != conn->userId) {
        conn->close("mail change for another account");
        return;
    }
    // Ids and statuses are parallel lists, so different lengths leave no way to pair them and the
    // whole request is refused. Ids 3 and 4 with statuses 1 and 2 become the changes (3, 1) and
    // (4, 2).
    if (!_store || req.mailid_size() != req.mailstatus_size()) {
        answer(conn, false, kMailAnswerId);
        return;
    }
    std::vector<SocialStore::MailChange> changes;
    for (int i = 0; i < req.mailid_size(); ++i) changes.emplace_back(req.mailid(i), req.mailstatus(i));
    int32_t gold = 0;
    // The changes go to the store as one batch with one result, so the game gets a single answer
    // for the lot. gold is filled by the store and serves only the log line here.
    const SocialStore::ChangeMails result = _store->changeMails(conn->userId, changes, gold);
    if (result != SocialStore::ChangeMails::Changed) {
        Log::info("lobby: mail change of %d refused (%d)", conn->userId, static_cast<int>(result));
    } else if (gold) {
        Log::info("lobby: player %d took %d gold from its mail", conn->userId, gold);
    }
    answer(conn, result == SocialStore::ChangeMails::Changed, kMailAnswerId);
}

bool SocialServices::sendMail(const std::vector<int32_t>& to, bool everyone, const SocialStore::MailDraft& draft) {
    // The limits are inclusive, count bytes rather than characters, and are checked before
    // anything is stored.
    if (!_store || draft.title.size() > kMaxMailTitleBytes || draft.value.size() > kMaxMailTextBytes ||
        draft.gold < 0 || draft.gold > kMaxMailGold)
        return false;
    std::vector<int32_t> recipients = to;
    if (everyone) {
        const std::optional<std::vector<int32_t>> all = _store->allAccounts();
        if (!all) return false;
        // With everyone set, the list in to is ignored.
        recipients = *all;
    }
    // Stored first and pushed afterwards, so a failure shows nobody a mail that does not exist,
    // and players who are offline find theirs at the next login.
    const std::optional<std::vector<int32_t>> ids = _store->addMail(recipients, draft);
    if (!ids) return false;
    for (size_t i = 0; i < recipients.size(); ++i) {
        if (!_relay.isOnline(recipients[i])) continue;
        SocialStore::Mail mail;
        // The ids are matched to the recipients by position, so addMail must return one id per
        // recipient in the same order.
        mail.mailId = (*ids)[i];
        mail.type = draft.type;
        mail.title = draft.title;
        mail.value = draft.value;
        // fillMail passes the gold on only if the draft's type is the gold type, so a caller has
        // to set both.
        mail.gold = draft.gold;
        Snake::BroadMail broad;
        fillMail(mail, broad.add_mail());
        _relay.deliver(recipients[i], Cmd::BroadMail, broad);
    }
    Log::info("lobby: a mail of %d gold went to %zu accounts", draft.gold, recipients.size());
    return true;
}

// --- Share ---

void SocialServices::onShareAward(const std::shared_ptr<Connection>& conn, const Snake::ReqShareAward& req) {
    if (req.userid() != conn->userId) {
        conn->close("share award of another account");
        return;
    }
    // Always answered: the game waits for the answer to open its panel.
    Snake::RspShareAward rsp;
    // Without a store, or when the totals cannot be read, both numbers go out as 0.
    const std::optional<SocialStore::ShareTotals> totals =
        _store ? _store->shareTotals(conn->userId, ServerClock::today()) : std::nullopt;
    rsp.set_totalgold(totals ? totals->total : 0);
    rsp.set_todaygold(totals ? totals->today : 0);
    conn->send(Cmd::RspShareAward, rsp);
}

void SocialServices::onAddCoin(const std::shared_ptr<Connection>& conn, const Snake::AddCoin& req) {
    if (req.userid() != conn->userId) {
        conn->close("share reward for another account");
        return;
    }
    // A coin count of 0 or less never reaches the store and counts as Failed, as does a missing
    // store. Otherwise the store gets the server's day and the daily limit along with the amount
    // the client names, and decides whether to credit it.
    const SocialStore::ShareCoins result =
        _store && req.coin() > 0
            ? _store->addShareCoins(conn->userId, ServerClock::today(), req.coin(), _settings.shareCoinsPerDay)
            : SocialStore::ShareCoins::Failed;
    if (result != SocialStore::ShareCoins::Credited)
        Log::info("lobby: share reward of %d coins for %d refused (%d)", req.coin(), conn->userId, static_cast<int>(result));
    // Sent for success and refusal alike; only Credited counts as success.
    answer(conn, result == SocialStore::ShareCoins::Credited, kAddCoinAnswerId);
}

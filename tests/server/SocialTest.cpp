// Friends, invitations, mail and the share award over real frames, with players on their own lobby
// connections: both sides' lists pushed with online flags that follow logins and drops, refusals that
// change nothing, an invitation that seats the friend in the inviter's waiting room, gold of a mail taken
// once, operator mail from the mailbox folder, the daily share cap, and requests naming another account.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "CommandId.h"
#include "lobby/MailDropFolder.h"
#include "lobby/SocialServices.h"
#include "net/codec/FrameWriter.h"
#include "support/ServerFixture.h"
#include "msg_snakesgame.pb.h"

using namespace servertest;

namespace {

constexpr int32_t kStartingGold = 1000;  // a new guest's balance (LobbySettings)
// What the welcome mail carries. It joins the balance only when the mail is taken, so a guest goes
// from 1000 to 1050.
constexpr int32_t kWelcomeGold = 50;
// Small enough for a test to reach the cap with three single coins.
constexpr int kCoinsPerDay = 3;
// gold() sends this command and waits for kPlayerRecord, the one below, as its answer.
constexpr uint16_t kReqBuyArticle = 24;
constexpr uint16_t kPlayerRecord = 23;

// One account with its connection. The presence is a snapshot of the last login answer and later
// pushes do not change it, so a test logs in again to see what the server has stored.
struct Player {
    std::unique_ptr<TestClient> lobby = std::make_unique<TestClient>();
    Guest guest;
    Snake::RspPresence presence;
    int32_t id() const { return guest.userId; }
};

// Each test starts with two new guests, a and b, already logged in. The players are declared last
// and so destroyed first: their connections close before the server goes, and the server goes
// before its directory.
class SocialTest : public ::testing::Test {
protected:
    void SetUp() override {
        ServerOptions options = testOptions(dir.path());
        options.shareCoinsPerDay = kCoinsPerDay;
        server = std::make_unique<InProcessServer>(options);
        ASSERT_TRUE(server->started());
        login(a);
        login(b);
    }

    // Serves both first and later logins. While the id is still 0 it logs in with the password "0"
    // and keeps the id and password the server hands out; after that it uses those, so the account
    // stays the same. An ASSERT failing in here leaves only this helper, not the test.
    void login(Player& p) {
        ASSERT_TRUE(p.lobby->connect(server->lobbyPort()));
        Received r;
        ASSERT_TRUE(p.lobby->login(p.guest.userId, p.guest.userId ? p.guest.password : "0", r));
        p.presence = *r.as<Snake::RspPresence>();
        if (!p.guest.userId) p.guest = Guest{p.presence.player().userid(), p.presence.password()};
    }
    // The same account on a new connection (the old one is closed first, as a player who left).
    void relogin(Player& p) {
        // Frames not yet read on the old connection are lost with it, so read what matters before
        // calling this.
        p.lobby = std::make_unique<TestClient>();
        login(p);
    }
    void drop(Player& p) { p.lobby->close(); }

    // Sends a request whose answer comes back in order, and returns every frame that came before it: once
    // it returns, everything the server did for earlier requests has been sent.
    std::vector<Received> barrier(Player& p) {
        // The share award request suits this purpose because it reads totals and changes none.
        Snake::ReqShareAward req;
        req.set_userid(p.id());
        EXPECT_TRUE(p.lobby->send(Cmd::ReqShareAward, req));
        std::vector<Received> before;
        Received r;
        while (p.lobby->next(r)) {
            if (r.cmdId == Cmd::RspShareAward) return before;
            // These frames are taken off the connection for good; a later wait will not find them,
            // so a test must look at the returned list if it cares about them.
            before.push_back(r);
        }
        ADD_FAILURE() << "no answer to the barrier";
        return before;
    }
    static int count(const std::vector<Received>& frames, uint16_t cmdId) {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const Received& r : frames) n += r.cmdId == cmdId;
        return n;
    }

    // With userId left at 0 the request names p's own account. Another id makes p speak for
    // someone else, which the server is expected to punish by closing the connection.
    void friendOp(Player& p, int32_t friendId, Snake::OPT opt, int32_t userId = 0) {
        Snake::ReqFriendOper req;
        req.set_userid(userId ? userId : p.id());
        req.set_friendid(friendId);
        req.set_opt(opt);
        ASSERT_TRUE(p.lobby->send(Cmd::ReqFriendOper, req));
    }
    // The next friend list entry p is sent.
    Snake::objFriend nextEntry(Player& p) {
        Received r;
        // The size is looked at only after a frame has come. A push is expected to hold just the
        // entry that changed; a full list here is a failure, and the empty entry returned lets the
        // test go on to report more.
        if (!p.lobby->waitFor(Cmd::RspFridList, r) || r.as<Snake::RspFridList>()->frid_size() != 1) {
            ADD_FAILURE() << "no list of one entry";
            return {};
        }
        return r.as<Snake::RspFridList>()->frid(0);
    }
    // Each step waits for the push of the one before, so the request is known to the server before
    // the other side agrees. Both sides' entries are read here; otherwise a later nextEntry()
    // would return one of these in place of the one it is meant to check.
    void makeFriends(Player& asker, Player& asked) {
        friendOp(asker, asked.id(), Snake::OPT_ADD);
        EXPECT_EQ(nextEntry(asked).status(), Snake::STATUS_IN);
        friendOp(asked, asker.id(), Snake::OPT_AGREE);
        EXPECT_EQ(nextEntry(asker).status(), Snake::STATUS_BOTH);
        EXPECT_EQ(nextEntry(asked).status(), Snake::STATUS_BOTH);
        // Clears whatever else the asker has been sent so far.
        barrier(asker);
    }

    // The answer to a mail change: succ, or nullopt when none came.
    std::optional<bool> changeMail(Player& p, std::vector<int32_t> ids, std::vector<int32_t> statuses,
                                   int32_t userId = 0) {
        Snake::ReqMailStatus req;
        req.set_userid(userId ? userId : p.id());
        // The two lists are matched by position, but they are filled separately so that a test can
        // send lists of unequal length.
        for (int32_t id : ids) req.add_mailid(id);
        for (int32_t s : statuses) req.add_mailstatus(s);
        EXPECT_TRUE(p.lobby->send(Cmd::ReqMailStatus, req));
        Received r;
        // No answer is kept apart from a refusal: nullopt is a silent server, false a refused
        // change.
        if (!p.lobby->waitFor(Cmd::RspAlterUserData, r)) return std::nullopt;
        // Mail changes and share coins are answered with the same command; the id tells which of
        // them this answer belongs to.
        EXPECT_EQ(r.as<Snake::RspAlterUserData>()->id(), SocialServices::kMailAnswerId);
        return r.as<Snake::RspAlterUserData>()->succ();
    }
    // Asks for the current balance through a purchase of article -1, which is answered with the
    // player record. The balance in the login snapshot would be out of date after a mail or a
    // share. A result of -1 means that no answer came.
    int32_t gold(Player& p) {
        Snake::ReqBuyArticle req;
        req.set_articleid(-1);
        req.set_userid(p.id());
        EXPECT_TRUE(p.lobby->send(kReqBuyArticle, req));
        Received r;
        if (!p.lobby->waitFor(kPlayerRecord, r)) return -1;
        return r.as<Snake::Player>()->money();
    }
    // Answers as changeMail() does: true for credited, false for refused, nullopt for silence.
    std::optional<bool> addCoin(Player& p, int32_t coin) {
        Snake::AddCoin req;
        req.set_userid(p.id());
        req.set_coin(coin);
        EXPECT_TRUE(p.lobby->send(Cmd::AddCoin, req));
        Received r;
        if (!p.lobby->waitFor(Cmd::RspAlterUserData, r)) return std::nullopt;
        EXPECT_EQ(r.as<Snake::RspAlterUserData>()->id(), SocialServices::kAddCoinAnswerId);
        return r.as<Snake::RspAlterUserData>()->succ();
    }
    Snake::RspShareAward shareAward(Player& p) {
        Snake::ReqShareAward req;
        req.set_userid(p.id());
        EXPECT_TRUE(p.lobby->send(Cmd::ReqShareAward, req));
        Received r;
        EXPECT_TRUE(p.lobby->waitFor(Cmd::RspShareAward, r));
        // Without an answer r.msg is null, so an empty message is returned; the expectation above
        // has already failed by then.
        return r.msg ? *r.as<Snake::RspShareAward>() : Snake::RspShareAward{};
    }
    // Room type 2 seats the player in a waiting room, and the broadcast that follows names it. 0
    // stands for no answer, so a test that needs the room checks for it.
    int32_t enterSport(Player& p) {
        Snake::ReqEnterRoom req;
        req.set_userid(p.id());
        req.set_roomtype(2);
        EXPECT_TRUE(p.lobby->send(Cmd::ReqEnterRoom, req));
        Received r;
        EXPECT_TRUE(p.lobby->waitFor(Cmd::BroadWaitUser, r));
        return r.msg ? r.as<Snake::BroadWaitUser>()->roomid() : 0;
    }
    // One request serves for inviting, agreeing and refusing, told apart by the status. friendId
    // is the other side each time: the friend when inviting, the inviter when answering.
    void invite(Player& p, int32_t friendId, Snake::InvReqStatus status, int32_t roomId) {
        Snake::ReqInviteFrid req;
        req.set_userid(p.id());
        req.set_friendid(friendId);
        req.set_roomid(roomId);
        req.set_status(status);
        ASSERT_TRUE(p.lobby->send(Cmd::ReqInviteFrid, req));
    }
    Snake::RspInviteFrid nextInvitation(Player& p) {
        Received r;
        if (!p.lobby->waitFor(Cmd::RspInviteFrid, r)) {
            ADD_FAILURE() << "no RspInviteFrid";
            return {};
        }
        return *r.as<Snake::RspInviteFrid>();
    }

    TempDir dir;
    std::unique_ptr<InProcessServer> server;
    Player a, b;
};

TEST_F(SocialTest, AddAndAgreeShowBothSidesOnlineAndTheFlagsFollowLoginsAndDrops) {
    // The two sides see different things: b asks, and it is a who gets the entry, marked as an
    // incoming request.
    friendOp(b, a.id(), Snake::OPT_ADD);
    const Snake::objFriend request = nextEntry(a);
    EXPECT_EQ(request.friendid(), b.id());
    EXPECT_EQ(request.status(), Snake::STATUS_IN);
    EXPECT_TRUE(request.online());
    EXPECT_EQ(request.friendname(), b.presence.player().nickname());
    EXPECT_TRUE(request.portrait().has_portraitid()) << "the worn skin's picture";

    friendOp(a, b.id(), Snake::OPT_AGREE);
    const Snake::objFriend ofB = nextEntry(a);
    const Snake::objFriend ofA = nextEntry(b);
    EXPECT_EQ(ofB.friendid(), b.id());
    EXPECT_EQ(ofA.friendid(), a.id());
    EXPECT_EQ(ofB.status(), Snake::STATUS_BOTH);
    EXPECT_EQ(ofA.status(), Snake::STATUS_BOTH);
    EXPECT_TRUE(ofB.online());
    EXPECT_TRUE(ofA.online());

    // The server has to notice the closed connection by itself and tell the friend; no request
    // announces it.
    drop(b);
    const Snake::objFriend gone = nextEntry(a);
    EXPECT_EQ(gone.friendid(), b.id());
    EXPECT_FALSE(gone.online());

    // The login has two effects to check: b's own answer carries the stored friendship with a
    // shown online, and a is sent a new entry for b.
    relogin(b);
    ASSERT_EQ(b.presence.frid().frid_size(), 1) << "the login answer carries the friend list";
    EXPECT_EQ(b.presence.frid().frid(0).friendid(), a.id());
    EXPECT_EQ(b.presence.frid().frid(0).status(), Snake::STATUS_BOTH);
    EXPECT_TRUE(b.presence.frid().frid(0).online());
    const Snake::objFriend back = nextEntry(a);
    EXPECT_EQ(back.friendid(), b.id());
    EXPECT_TRUE(back.online());
}

TEST_F(SocialTest, ALogoutAndASecondLoginElsewhereReachTheFriends) {
    makeFriends(a, b);
    Snake::ReqLogout logout;
    logout.set_userid(a.id());
    // The connection stays open on a's side, so it is the logout request that has to bring the
    // offline entry.
    ASSERT_TRUE(a.lobby->send(Cmd::ReqLogout, logout));
    Snake::objFriend seen = nextEntry(b);
    EXPECT_EQ(seen.friendid(), a.id());
    EXPECT_FALSE(seen.online());

    relogin(a);
    EXPECT_TRUE(nextEntry(b).online());
    // The same account on a second connection takes the session over: still online, the old one closed.
    std::unique_ptr<TestClient> old = std::move(a.lobby);
    // relogin() would not do here: it closes the old connection first. The old client is kept
    // alive in its own variable so that the two really overlap.
    a.lobby = std::make_unique<TestClient>();
    login(a);
    EXPECT_TRUE(old->waitForClose());
    seen = nextEntry(b);
    EXPECT_TRUE(seen.online()) << "the new session is announced, the old one's end is not";
    // One entry was read above and none may follow it; a late offline entry from the closed
    // session would leave b seeing a as gone.
    EXPECT_EQ(count(barrier(b), Cmd::RspFridList), 0);
}

TEST_F(SocialTest, ARequestWaitsInTheLoginAnswerOfAnOfflinePlayer) {
    drop(a);
    friendOp(b, a.id(), Snake::OPT_ADD);
    // Makes certain that the server has dealt with the request before a logs in; without it the
    // login could overtake the request and find an empty list.
    barrier(b);
    relogin(a);
    ASSERT_EQ(a.presence.frid().frid_size(), 1);
    EXPECT_EQ(a.presence.frid().frid(0).friendid(), b.id());
    EXPECT_EQ(a.presence.frid().frid(0).status(), Snake::STATUS_IN);
    EXPECT_TRUE(a.presence.frid().frid(0).online());
    EXPECT_EQ(b.presence.frid().frid_size(), 0) << "a request sent is nothing the game lists";
}

TEST_F(SocialTest, RefusedFriendOperationsSendNothingAndChangeNothing) {
    makeFriends(a, b);
    struct Case {
        int32_t friendId;
        Snake::OPT opt;
        const char* why;
    };
    // Covers each operation where the state does not allow it: a and b are friends already, so
    // there is no request left to add, agree to or refuse.
    for (const Case& k : {Case{a.id(), Snake::OPT_ADD, "adding oneself"}, Case{987654, Snake::OPT_ADD, "an unknown id"},
                          Case{b.id(), Snake::OPT_ADD, "a friend already"},
                          Case{b.id(), Snake::OPT_AGREE, "agreeing with no request"},
                          Case{b.id(), Snake::OPT_REFUSE, "refusing with no request"},
                          Case{987654, Snake::OPT_DELETE, "deleting a stranger"}}) {
        SCOPED_TRACE(k.why);
        friendOp(a, k.friendId, k.opt);
        // The order matters. The first barrier shows that a's request has been handled, so
        // anything it caused for b has been sent before b's own barrier is answered. The other way
        // round, a push to b could come too late to be counted.
        EXPECT_EQ(count(barrier(a), Cmd::RspFridList), 0);
        EXPECT_EQ(count(barrier(b), Cmd::RspFridList), 0);
    }
    // Silence alone does not prove that nothing changed, so the stored list is read again: one
    // friend, still on both sides.
    relogin(a);
    ASSERT_EQ(a.presence.frid().frid_size(), 1);
    EXPECT_EQ(a.presence.frid().frid(0).status(), Snake::STATUS_BOTH);
}

TEST_F(SocialTest, RefusingAndDeletingReachBothSides) {
    friendOp(b, a.id(), Snake::OPT_ADD);
    // Takes the incoming request off a's connection and shows that it is in place before a refuses
    // it.
    nextEntry(a);
    friendOp(a, b.id(), Snake::OPT_REFUSE);
    EXPECT_EQ(nextEntry(b).status(), Snake::STATUS_REFUSE);
    relogin(a);
    EXPECT_EQ(a.presence.frid().frid_size(), 0) << "the refused request is gone";

    // A refusal does not bar the pair for good: the same player may ask again and be accepted.
    makeFriends(b, a);
    friendOp(a, b.id(), Snake::OPT_DELETE);
    const Snake::objFriend deleted = nextEntry(b);
    EXPECT_EQ(deleted.friendid(), a.id());
    EXPECT_EQ(deleted.status(), Snake::STATUS_DELETE) << "the game removes the friend on this status";
    // The push removed the friend on the screen; a new login shows that the friendship is gone
    // from the store too.
    relogin(b);
    EXPECT_EQ(b.presence.frid().frid_size(), 0);
}

TEST_F(SocialTest, AnInvitationAgreedSeatsTheFriendInTheInvitersWaitingRoom) {
    makeFriends(a, b);
    const int32_t room = enterSport(a);
    ASSERT_NE(room, 0);
    invite(a, b.id(), Snake::ReqInvOut, 4242);  // the room the request names is not what counts
    const Snake::RspInviteFrid invitation = nextInvitation(b);
    EXPECT_EQ(invitation.friendid(), a.id());
    EXPECT_EQ(invitation.status(), Snake::RspInvIn);
    // The server fills in the room where a is seated, not the 4242 from the request.
    EXPECT_EQ(invitation.roomid(), room);

    invite(b, a.id(), Snake::ReqInvAgree, invitation.roomid());
    Received r;
    ASSERT_TRUE(b.lobby->waitFor(Cmd::BroadWaitUser, r));
    // This refers into the message held by r, so it has to be read before r receives the next
    // frame further down.
    const auto& seated = *r.as<Snake::BroadWaitUser>();
    EXPECT_EQ(seated.roomid(), room);
    // A set, because the order in which the seated players are listed is not promised.
    std::set<int32_t> players;
    for (const Snake::Player& p : seated.player()) players.insert(p.userid());
    EXPECT_EQ(players, (std::set<int32_t>{a.id(), b.id()}));
    ASSERT_TRUE(a.lobby->waitFor(Cmd::BroadWaitUser, r));
    // The two broadcasts differ: the newcomer is told of both players in the room, while the one
    // already there is told of the newcomer alone.
    ASSERT_EQ(r.as<Snake::BroadWaitUser>()->player_size(), 1);
    EXPECT_EQ(r.as<Snake::BroadWaitUser>()->player(0).userid(), b.id()) << "the inviter sees the friend arrive";

    // Both are seated there: their ready marks reach each other.
    Snake::ReqImReady ready;
    ready.set_userid(b.id());
    ready.set_roomid(room);
    ready.set_ifready(1);
    ASSERT_TRUE(b.lobby->send(Cmd::ReqImReady, ready));
    ASSERT_TRUE(a.lobby->waitFor(Cmd::BroadUserReady, r));
    EXPECT_EQ(r.as<Snake::BroadUserReady>()->userid(0), b.id());
}

TEST_F(SocialTest, AnInvitationIntoARoomThatFilledMeanwhileSeatsTheFriendElsewhere) {
    makeFriends(a, b);
    const int32_t room = enterSport(a);
    invite(a, b.id(), Snake::ReqInvOut, room);
    nextInvitation(b);
    // A waiting room has six seats: a and these five fill it. They are kept in the vector to the
    // end of the test, since a player who left would free a seat for b.
    std::vector<Player> others(5);
    for (Player& p : others) {
        login(p);
        EXPECT_EQ(enterSport(p), room) << "the first room with a free seat";
    }
    // The invitation is still good, but its room is full. Agreeing then has two outcomes: b is
    // seated in another room, alone, and a is told that the invitation failed.
    invite(b, a.id(), Snake::ReqInvAgree, room);
    Received r;
    ASSERT_TRUE(b.lobby->waitFor(Cmd::BroadWaitUser, r));
    EXPECT_NE(r.as<Snake::BroadWaitUser>()->roomid(), room);
    EXPECT_EQ(r.as<Snake::BroadWaitUser>()->player_size(), 1) << "a room of its own, not a seventh seat";
    const Snake::RspInviteFrid failed = nextInvitation(a);
    EXPECT_EQ(failed.friendid(), b.id());
    EXPECT_EQ(failed.status(), Snake::RspInvFail);
}

TEST_F(SocialTest, ARefusedInvitationIsReportedToTheInviter) {
    makeFriends(a, b);
    const int32_t room = enterSport(a);
    invite(a, b.id(), Snake::ReqInvOut, room);
    nextInvitation(b);
    // The refusal names the inviter as the friend, and the report that a gets names b.
    invite(b, a.id(), Snake::ReqInvRefuse, room);
    const Snake::RspInviteFrid refused = nextInvitation(a);
    EXPECT_EQ(refused.friendid(), b.id());
    EXPECT_EQ(refused.status(), Snake::RspInvRef);
    // The invitation is used up: agreeing now seats no one.
    invite(b, a.id(), Snake::ReqInvAgree, room);
    EXPECT_EQ(count(barrier(b), Cmd::BroadWaitUser), 0);
}

TEST_F(SocialTest, InvitationsThatCannotBeMadeAnswerAsFailed) {
    Player c;
    login(c);
    makeFriends(a, b);
    makeFriends(a, c);
    drop(c);
    barrier(a);  // c's drop reaches a
    struct Case {
        int32_t friendId;
        bool seated;
        const char* why;
    };
    // Logged in on purpose, so that the refusal can come only from the missing friendship and not
    // from being offline.
    Player stranger;
    login(stranger);
    // The case without a seat has to run first, because a stays seated once a later case has
    // entered a room.
    for (const Case& k : {Case{b.id(), false, "the inviter has no waiting room"},
                          Case{stranger.id(), true, "not a friend"}, Case{c.id(), true, "an offline friend"}}) {
        SCOPED_TRACE(k.why);
        if (k.seated) enterSport(a);
        invite(a, k.friendId, Snake::ReqInvOut, 0);
        const Snake::RspInviteFrid answer = nextInvitation(a);
        EXPECT_EQ(answer.friendid(), k.friendId);
        EXPECT_EQ(answer.status(), Snake::RspInvFail);
        // The failure is for the inviter's eyes only. a's answer has been read by now, so an
        // invitation wrongly sent to either of these players would arrive before their barrier.
        EXPECT_EQ(count(barrier(stranger), Cmd::RspInviteFrid), 0);
        EXPECT_EQ(count(barrier(b), Cmd::RspInviteFrid), 0);
    }
    // Agreeing to an invitation never made seats no one.
    invite(b, a.id(), Snake::ReqInvAgree, 0);
    EXPECT_EQ(count(barrier(b), Cmd::BroadWaitUser), 0);
}

TEST_F(SocialTest, TheWelcomeMailsGoldIsTakenOnce) {
    ASSERT_EQ(a.presence.mail().mail_size(), 1);
    const Snake::Mail& welcome = a.presence.mail().mail(0);
    // Type 1 is a mail with gold, and status 0 is unread.
    EXPECT_EQ(welcome.mailtype(), 1);
    EXPECT_EQ(welcome.mailstatus(), 0);
    EXPECT_FLOAT_EQ(welcome.data(), float(kWelcomeGold));
    EXPECT_EQ(gold(a), kStartingGold) << "the gold waits in the mail";

    // Two screens asking at once: both requests are out before either answer is read.
    Snake::ReqMailStatus take;
    take.set_userid(a.id());
    take.add_mailid(welcome.mailid());
    take.add_mailstatus(2);
    std::string twice;
    // Both frames are written into one string and go out in a single send, so the second request
    // cannot have been made in the light of the first answer.
    ASSERT_GT(FrameWriter::write(Cmd::ReqMailStatus, a.id(), take, twice), 0);
    ASSERT_GT(FrameWriter::write(Cmd::ReqMailStatus, a.id(), take, twice), 0);
    ASSERT_TRUE(a.lobby->sendRaw(twice));
    int confirmed = 0;
    for (int i = 0; i < 2; ++i) {
        Received r;
        ASSERT_TRUE(a.lobby->waitFor(Cmd::RspAlterUserData, r));
        // Adds up the confirmations, since the test asks how many there were and not which request
        // won. Two would have the game show 1100 where the server holds 1050.
        confirmed += r.as<Snake::RspAlterUserData>()->succ();
    }
    EXPECT_EQ(confirmed, 1) << "only the take that got the gold is confirmed";
    EXPECT_EQ(gold(a), kStartingGold + kWelcomeGold);
    // Taking it a third time, now well after the first, is refused in the same way.
    EXPECT_EQ(changeMail(a, {welcome.mailid()}, {2}), std::optional<bool>(false));

    relogin(a);
    ASSERT_EQ(a.presence.mail().mail_size(), 1) << "one welcome mail, however often one logs in";
    EXPECT_EQ(a.presence.mail().mail(0).mailstatus(), 2);
    EXPECT_FALSE(a.presence.mail().mail(0).has_data()) << "taken gold is not offered again";
    EXPECT_EQ(changeMail(a, {welcome.mailid()}, {1}), std::optional<bool>(false))
        << "a stale collect-all would have the game add the gold again";
    // Status 3 removes the mail. It is allowed once the gold has been taken, and the balance
    // checked at the end shows that removing neither pays again nor takes anything back.
    EXPECT_EQ(changeMail(a, {welcome.mailid()}, {3}), std::optional<bool>(true));
    relogin(a);
    EXPECT_EQ(a.presence.mail().mail_size(), 0);
    EXPECT_EQ(gold(a), kStartingGold + kWelcomeGold);
}

TEST_F(SocialTest, RefusedMailChangesAnswerFalseAndChangeNothing) {
    const int32_t mine = a.presence.mail().mail(0).mailid();
    // A real mail id, known from b's own login, so the refusal is about who owns the mail and not
    // about whether it exists.
    const int32_t theirs = b.presence.mail().mail(0).mailid();
    struct Case {
        std::vector<int32_t> ids, statuses;
        const char* why;
    };
    // A request is carried out whole or not at all. In the last case a's own mail is fit to be
    // taken, yet it pays nothing because the list also names b's mail; the balance check below
    // would show 1050 if it had been paid.
    for (const Case& k : {Case{{theirs}, {2}, "another account's mail"}, Case{{mine, mine}, {2}, "unequal lists"},
                          Case{{mine}, {0}, "back to unread"}, Case{{999999}, {1}, "an unknown mail"},
                          Case{{mine, theirs}, {2, 2}, "one of them another's"}}) {
        SCOPED_TRACE(k.why);
        EXPECT_EQ(changeMail(a, k.ids, k.statuses), std::optional<bool>(false));
    }
    EXPECT_EQ(changeMail(a, {}, {}), std::optional<bool>(true)) << "a bulk button with nothing to change";
    EXPECT_EQ(gold(a), kStartingGold);
    EXPECT_EQ(gold(b), kStartingGold);
    // The snapshot from the start could not show a change, so b logs in again to read the stored
    // status.
    relogin(b);
    EXPECT_EQ(b.presence.mail().mail(0).mailstatus(), 0);
}

// A request naming another account in its user id field closes the connection and changes nothing for
// that account.
TEST_F(SocialTest, RequestsNamingAnotherAccountChangeNothingForIt) {
    // A third account for b to befriend or invite, so that the forged requests would make sense if
    // b had sent them.
    Player c;
    login(c);
    const int32_t bMail = b.presence.mail().mail(0).mailid();
    struct Case {
        const char* what;
        std::function<void(Player&)> send;
    };
    // Each case goes out over a's connection but carries b's id. The friend, mail and invitation
    // cases use real ids, so the foreign user id is what is wrong with them.
    const std::vector<Case> cases = {
        {"friend request as b", [&](Player& p) { friendOp(p, c.id(), Snake::OPT_ADD, b.id()); }},
        {"taking b's mail as b",
         [&](Player& p) {
             Snake::ReqMailStatus req;
             req.set_userid(b.id());
             req.add_mailid(bMail);
             req.add_mailstatus(2);
             ASSERT_TRUE(p.lobby->send(Cmd::ReqMailStatus, req));
         }},
        {"share coins for b",
         [&](Player& p) {
             Snake::AddCoin req;
             req.set_userid(b.id());
             req.set_coin(1);
             ASSERT_TRUE(p.lobby->send(Cmd::AddCoin, req));
         }},
        {"inviting as b",
         [&](Player& p) {
             Snake::ReqInviteFrid req;
             req.set_userid(b.id());
             req.set_friendid(c.id());
             req.set_status(Snake::ReqInvOut);
             ASSERT_TRUE(p.lobby->send(Cmd::ReqInviteFrid, req));
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        k.send(a);
        // The close also shows that the request has been dealt with. It costs a the session, so a
        // logs in again before the next case.
        EXPECT_TRUE(a.lobby->waitForClose());
        relogin(a);
    }
    // Fresh logins, because what follows looks for traces left in the store: a request waiting for
    // c, or b's mail marked as taken.
    relogin(b);
    relogin(c);
    EXPECT_EQ(c.presence.frid().frid_size(), 0) << "no request from b";
    EXPECT_EQ(b.presence.mail().mail(0).mailstatus(), 0);
    EXPECT_EQ(gold(b), kStartingGold);
    EXPECT_EQ(shareAward(b).totalgold(), 0);
}

TEST_F(SocialTest, MailDroppedIntoTheMailboxReachesAnOnlinePlayer) {
    const std::string folder = dir.path() + "/data/" + MailDropFolder::kFolderName;
    std::filesystem::create_directories(folder);
    // The file is written under a name that does not end in .json and then renamed, so it appears
    // in the mailbox complete. Written in place, it might be read half finished and be put aside
    // as broken.
    const std::string temp = folder + "/gift.tmp";
    // The stream is a temporary that closes at the end of this statement, so the text is on file
    // before the rename.
    std::ofstream(temp) << "{\"to\": [" << a.id() << "], \"title\": \"Sorry\", \"text\": \"An hour down.\", \"gold\": 20}";
    std::filesystem::rename(temp, folder + "/gift.json");
    // Needs no such care: it is cut short on purpose, and no part of it is a valid mail either.
    std::ofstream(folder + "/broken.json") << "{\"to\": \"nobody\"";

    Received r;
    ASSERT_TRUE(a.lobby->waitFor(Cmd::BroadMail, r));
    ASSERT_EQ(r.as<Snake::BroadMail>()->mail_size(), 1);
    // A copy, since r is used again for the news mail further down.
    const Snake::Mail gift = r.as<Snake::BroadMail>()->mail(0);
    EXPECT_EQ(gift.mailtitle(), "Sorry");
    EXPECT_EQ(gift.mailtype(), 1);
    EXPECT_FLOAT_EQ(gift.data(), 20.f);
    // Operator gold works like the welcome gold: it waits in the mail and is paid when the mail is
    // taken.
    EXPECT_EQ(changeMail(a, {gift.mailid()}, {2}), std::optional<bool>(true));
    EXPECT_EQ(gold(a), kStartingGold + 20);
    EXPECT_EQ(count(barrier(b), Cmd::BroadMail), 0) << "only the one it names";
    // A file is renamed once handled, with .sent for a delivered mail and .bad for one that could
    // not be read, so the operator sees the outcome. The old name must be gone, or the mail would
    // still look undelivered.
    EXPECT_TRUE(std::filesystem::exists(folder + "/gift.json.sent"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/broken.json.bad"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/gift.json"));

    // To everyone: both online players get it, and so does an account that is offline, at its next login.
    Player c;
    // One login creates the account; it is then offline while the news goes out.
    login(c);
    drop(c);
    std::ofstream(temp) << R"({"to": "all", "title": "News", "text": "A new skin."})";
    std::filesystem::rename(temp, folder + "/news.json");
    for (Player* p : {&a, &b}) {
        ASSERT_TRUE(p->lobby->waitFor(Cmd::BroadMail, r));
        EXPECT_EQ(r.as<Snake::BroadMail>()->mail(0).mailtitle(), "News");
        EXPECT_EQ(r.as<Snake::BroadMail>()->mail(0).mailtype(), 0) << "no gold, a text mail";
    }
    // c was not connected for the push, so the mail has to come from the store with the login
    // answer.
    relogin(c);
    ASSERT_EQ(c.presence.mail().mail_size(), 2);
    EXPECT_EQ(c.presence.mail().mail(1).mailtitle(), "News") << "oldest first: the welcome mail, then this";
}

TEST_F(SocialTest, ShareCoinsStopAtTheDailyCap) {
    Snake::RspShareAward totals = shareAward(a);
    EXPECT_EQ(totals.totalgold(), 0);
    EXPECT_EQ(totals.todaygold(), 0);
    // Zero, a negative number and 4 coins against a cap of 3 are refused outright. None of them is
    // cut down to fit or uses up part of the day, as the three single coins that still succeed
    // afterwards show.
    EXPECT_EQ(addCoin(a, 0), std::optional<bool>(false));
    EXPECT_EQ(addCoin(a, -3), std::optional<bool>(false));
    EXPECT_EQ(addCoin(a, kCoinsPerDay + 1), std::optional<bool>(false)) << "more than a day's worth at once";
    for (int i = 0; i < kCoinsPerDay; ++i) EXPECT_EQ(addCoin(a, 1), std::optional<bool>(true)) << i;
    EXPECT_EQ(addCoin(a, 1), std::optional<bool>(false)) << "past the cap";
    totals = shareAward(a);
    EXPECT_EQ(totals.totalgold(), kCoinsPerDay);
    EXPECT_EQ(totals.todaygold(), kCoinsPerDay);
    // Share coins go straight to the balance, with no mail in between: 1000 becomes 1003, and the
    // refused coins have added nothing.
    EXPECT_EQ(gold(a), kStartingGold + kCoinsPerDay);
    EXPECT_EQ(shareAward(b).todaygold(), 0) << "each account has its own";
}

}  // namespace

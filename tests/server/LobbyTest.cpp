// The lobby over real frames: guest login and its credential, logins with a known id, the identity checks
// on every later frame, re-login after a dropped connection, the version check and portraits.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "CommandId.h"
#include "support/RoomSteps.h"
#include "support/ServerFixture.h"
#include "msg_snakesgame.pb.h"

using namespace servertest;

namespace {

// gtest builds a new fixture for each test, so the directory, the accounts in it and the server on
// top of them are never shared between tests. The clients are locals of the test bodies and are
// destroyed before the fixture's server.
class LobbyTest : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<InProcessServer>(testOptions(dir.path()));
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use server without
        // checking it.
        ASSERT_TRUE(server->started());
    }

    // Hands its argument back so that connecting and the first request fit in one expression, as
    // in connected(c).login(...). A failed connect is recorded with EXPECT, because ASSERT cannot
    // be used in a function that returns a value.
    TestClient& connected(TestClient& c) {
        EXPECT_TRUE(c.connect(server->lobbyPort()));
        return c;
    }

    // Sends ReqVersion and returns every frame that arrived before its answer: the server handles one
    // connection's frames in order, so an answer it gave to an earlier request is among them.
    std::vector<Received> framesBeforeVersionAnswer(TestClient& c) {
        Snake::ReqVersion v;
        v.set_apkver(1001);
        v.set_resver(1003);
        v.set_channel("test");
        v.set_platid(1);
        EXPECT_TRUE(c.send(Cmd::ReqVersion, v));
        std::vector<Received> before;
        Received r;
        // The version answer itself is not put in the list, so an empty result means that nothing
        // else came first. If the frames run out without that answer, the test is marked failed
        // and the caller still gets what was collected.
        while (c.next(r)) {
            if (r.cmdId == Cmd::RspVersion) return before;
            before.push_back(r);
        }
        ADD_FAILURE() << "no version answer";
        return before;
    }

    static bool contains(const std::vector<Received>& frames, uint16_t cmdId) {
        for (const Received& r : frames) {
            if (r.cmdId == cmdId) return true;
        }
        return false;
    }

    // Joins the raw bytes of the files in the data directory, not just those of the database file,
    // so text that sits in a journal next to it is found as well.
    std::string storeBytes() {
        std::string all;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path() + "/data")) {
            std::ifstream in(entry.path(), std::ios::binary);
            all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return all;
    }

    // Declared before server on purpose: members are destroyed in reverse order, so the server is
    // gone before the directory it works in.
    TempDir dir;
    std::unique_ptr<InProcessServer> server;
};

TEST_F(LobbyTest, GuestLoginIssuesACredentialThatLogsInAgain) {
    TestClient first;
    Received reply;
    ASSERT_TRUE(connected(first).login(0, "0", reply));
    const auto& rsp = *reply.as<Snake::RspPresence>();
    const int32_t id = rsp.player().userid();
    EXPECT_GT(id, 0);
    EXPECT_EQ(rsp.player().accounttype(), 0);
    EXPECT_FALSE(rsp.player().nickname().empty());
    ASSERT_EQ(rsp.password().size(), 32u) << "128 bits as hex";
    const std::string credential = rsp.password();
    // Searches for the credential in the very form the client received it, the 32 hex digits,
    // while the server is still running.
    EXPECT_EQ(storeBytes().find(credential), std::string::npos) << "the credential is stored only as a hash";

    TestClient second;
    // A reply of its own: `rsp` still reads the first one.
    Received secondReply;
    ASSERT_TRUE(connected(second).login(id, credential, secondReply));
    const auto& again = *secondReply.as<Snake::RspPresence>();
    EXPECT_EQ(again.player().userid(), id);
    EXPECT_EQ(again.player().nickname(), rsp.player().nickname());
    EXPECT_EQ(again.player().money(), rsp.player().money());
    EXPECT_FALSE(again.has_password()) << "a known account gets no new credential";
    // The newer login takes the account over; the older connection is closed.
    EXPECT_TRUE(first.waitForClose());
}

// A login that does not prove its account is not refused: it is answered like a first login, with
// a new guest. The test therefore compares ids instead of expecting a missing reply.
TEST_F(LobbyTest, AWrongOrMissingCredentialNeverReachesTheAccount) {
    TestClient owner;
    Guest guest;
    ASSERT_TRUE(loginGuest(connected(owner), guest));

    struct Case {
        const char* name;
        int32_t userId;
        std::string password;
    };
    // The first case has the length and alphabet of a real credential, so only its value is wrong.
    // "0" is what a first login sends. The id 1000 above the owner's lies far beyond the few
    // accounts this test creates.
    const Case cases[] = {
        {"wrong credential", guest.userId, "0123456789abcdef0123456789abcdef"},
        {"no credential", guest.userId, "0"},
        {"empty credential", guest.userId, ""},
        {"unknown id", guest.userId + 1000, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestClient intruder;
        Received reply;
        ASSERT_TRUE(connected(intruder).login(c.userId, c.password, reply));
        const auto& rsp = *reply.as<Snake::RspPresence>();
        EXPECT_NE(rsp.player().userid(), guest.userId);
        EXPECT_EQ(rsp.password().size(), 32u) << "a fresh guest account with its own credential";
    }
    // The owner's session was never taken over.
    EXPECT_TRUE(framesBeforeVersionAnswer(owner).empty());
    EXPECT_TRUE(owner.isConnected());
}

// Each forger first logs in with a correct id and credential, so the session is good and only the
// ReqEnterRoom that follows is at fault. That login takes the account over from the connection
// opened at the top of the test, which is not used again.
TEST_F(LobbyTest, AForgedUserIdInHeaderOrFieldClosesOnlyThatConnection) {
    TestClient victim, attacker;
    Guest victimGuest, attackerGuest;
    ASSERT_TRUE(loginGuest(connected(victim), victimGuest));
    ASSERT_TRUE(loginGuest(connected(attacker), attackerGuest));

    struct Case {
        const char* name;
        int32_t headerId;
        int32_t fieldId;
    };
    // In the first case header and field agree with each other but not with the session, so
    // comparing the two with one another would not catch it. The second has the right header and
    // the wrong field, the third the right field and the wrong header.
    const Case cases[] = {
        {"header names another account", victimGuest.userId, victimGuest.userId},
        {"field names another account", attackerGuest.userId, victimGuest.userId},
        {"header of nobody", -1, attackerGuest.userId},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestClient forger;
        Received reply;
        ASSERT_TRUE(connected(forger).login(attackerGuest.userId, attackerGuest.password, reply));
        Snake::ReqEnterRoom req;
        req.set_userid(c.fieldId);
        req.set_roomtype(0);
        ASSERT_TRUE(forger.send(Cmd::ReqEnterRoom, req, c.headerId));
        Received r;
        // All frames are read until next() yields no more, so a room answer sent just before the
        // close would still be noticed.
        bool gotRoom = false;
        while (forger.next(r)) gotRoom |= r.cmdId == Cmd::RspSubServer;
        EXPECT_FALSE(gotRoom);
        EXPECT_FALSE(forger.isConnected());
    }
    Snake::RspSubServer sub;
    EXPECT_TRUE(askForRoom(victim, 0, sub)) << "the victim's session is untouched";
}

// Refusal here is silence, not a close: the version answer arrives on the same connection without
// a room or portrait answer before it, and a login on it then succeeds.
TEST_F(LobbyTest, RequestsBeforeLoginAreRefusedButTheVersionCheckIsServed) {
    TestClient c;
    connected(c);
    Snake::ReqEnterRoom req;
    req.set_userid(0);
    req.set_roomtype(0);
    ASSERT_TRUE(c.send(Cmd::ReqEnterRoom, req));
    Snake::ReqPortrait portrait;
    // The ids and create times are parallel lists matched by index, so each id is added together
    // with one time.
    portrait.add_userid(100001);
    portrait.add_createtime(0);
    ASSERT_TRUE(c.send(Cmd::ReqPortrait, portrait));
    const std::vector<Received> before = framesBeforeVersionAnswer(c);
    EXPECT_FALSE(contains(before, Cmd::RspSubServer));
    EXPECT_FALSE(contains(before, Cmd::RspPortrait));
    Received reply;
    EXPECT_TRUE(c.login(0, "0", reply)) << "the connection can still log in";
}

// Logging out ends the session but not the connection. The version request is still answered,
// while the room request with the old id is not.
TEST_F(LobbyTest, LogoutEndsTheSession) {
    TestClient c;
    Guest guest;
    ASSERT_TRUE(loginGuest(connected(c), guest));
    Snake::ReqLogout out;
    out.set_userid(guest.userId);
    ASSERT_TRUE(c.send(Cmd::ReqLogout, out));
    Snake::ReqEnterRoom req;
    req.set_userid(guest.userId);
    req.set_roomtype(0);
    ASSERT_TRUE(c.send(Cmd::ReqEnterRoom, req));
    EXPECT_FALSE(contains(framesBeforeVersionAnswer(c), Cmd::RspSubServer));
}

TEST_F(LobbyTest, ReconnectRelogsTheSessionThatDroppedButNoOther) {
    TestClient c, other;
    Guest guest, otherGuest;
    ASSERT_TRUE(loginGuest(connected(c), guest));
    ASSERT_TRUE(loginGuest(connected(other), otherGuest));
    // Closed without a ReqLogout, which is what makes this a drop that the session may come back
    // from.
    c.close();

    // Sends only the id and ACT_CONNECT, no credential, then asks for a room without waiting.
    // Whether the re-login was taken is judged by the room answer, since only a logged-in session
    // gets one.
    auto relogin = [&](TestClient& t, int32_t id) {
        Snake::ReqPresence req;
        req.set_userid(id);
        req.set_action(Snake::ReqPresence::ACT_CONNECT);
        req.set_channel("test");
        // Set before the first send: the lobby closes a logged-in connection whose header id is
        // not its session's.
        t.headerUserId = id;
        EXPECT_TRUE(t.send(Cmd::ReqPresence, req));
        Snake::ReqEnterRoom room;
        room.set_userid(id);
        room.set_roomtype(0);
        EXPECT_TRUE(t.send(Cmd::ReqEnterRoom, room));
        return contains(framesBeforeVersionAnswer(t), Cmd::RspSubServer);
    };
    // The first frames of a reconnect may race the server noticing the drop; the lobby takes the
    // re-login only once the old connection is gone, so retry on a fresh connection until then.
    bool back = false;
    for (int attempt = 0; attempt < 50 && !back; ++attempt) {
        TestClient again;
        connected(again);
        back = relogin(again, guest.userId);
    }
    EXPECT_TRUE(back);

    TestClient impostor;
    // The other guest's connection is still open, so knowing its id is not enough to take the
    // session. The check after this one shows that the attempt did not push the real connection
    // out either.
    EXPECT_FALSE(relogin(connected(impostor), otherGuest.userId)) << "that session never dropped";
    EXPECT_TRUE(other.isConnected());
}

// The manifest is written and replaced while the server runs, and the next answer already follows
// it, so no restart is needed between the steps.
TEST_F(LobbyTest, VersionAnswerFollowsTheManifest) {
    TestClient c;
    connected(c);
    auto ask = [&](int apk, int res) {
        Snake::ReqVersion v;
        v.set_apkver(apk);
        v.set_resver(res);
        v.set_channel("test");
        v.set_platid(1);
        EXPECT_TRUE(c.send(Cmd::ReqVersion, v));
        Received r;
        EXPECT_TRUE(c.waitFor(Cmd::RspVersion, r));
        // A copy is returned because r dies with the lambda. If no usable answer came, an empty
        // message stands in for it, so the callers can read its fields after the failure has been
        // recorded.
        return r.as<Snake::RspVersion>() ? *r.as<Snake::RspVersion>() : Snake::RspVersion();
    };
    Snake::RspVersion none = ask(1001, 1003);
    EXPECT_EQ(none.result(), 0);
    EXPECT_EQ(none.resver(), 1003) << "the client keeps its resource version";

    // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
    // closed before the next question is asked.
    std::ofstream(dir.path() + "/data/version.json")
        << R"({"apkver":1002,"apkurl":"http://h/p.apk","apksize":900,"resver":1004,"resurl":"http://h/r.zip","ressize":30})";
    struct Case {
        int apk, res, result;
        const char* url;
        int size;
    };
    // The manifest offers 1002 and 1004. Client 1001/1003 is behind in both and is sent to the
    // package (result 1, size 900), which goes before resources. Client 1002/1003 lacks only
    // resources (result 2, size 30), and 1002/1004 is current, with no url and size 0.
    const Case cases[] = {
        {1001, 1003, 1, "http://h/p.apk", 900},
        {1002, 1003, 2, "http://h/r.zip", 30},
        {1002, 1004, 0, "", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.apk) + "/" + std::to_string(k.res));
        const Snake::RspVersion rsp = ask(k.apk, k.res);
        EXPECT_EQ(rsp.result(), k.result);
        EXPECT_EQ(rsp.url(), k.url);
        EXPECT_EQ(rsp.size(), k.size);
    }
    // Opening the stream truncates the file, so nothing of the valid manifest is left behind the
    // broken text.
    std::ofstream(dir.path() + "/data/version.json") << "{not json";
    EXPECT_EQ(ask(1001, 1003).result(), 0) << "a broken manifest sends nobody anywhere";
}

// Asks for one known and one unknown id. The unknown one is left out of all three answer lists,
// not returned as an empty entry, so the lists stay matched by index, and the create time 7 sent
// with the known id comes back with it.
TEST_F(LobbyTest, PortraitsOfKnownAccountsOnly) {
    TestClient c;
    Guest guest;
    ASSERT_TRUE(loginGuest(connected(c), guest));
    Snake::ReqPortrait req;
    req.add_userid(guest.userId);
    req.add_userid(guest.userId + 5000);
    req.add_createtime(7);
    req.add_createtime(0);
    ASSERT_TRUE(c.send(Cmd::ReqPortrait, req));
    Received r;
    ASSERT_TRUE(c.waitFor(Cmd::RspPortrait, r));
    const auto& rsp = *r.as<Snake::RspPortrait>();
    ASSERT_EQ(rsp.userid_size(), 1);
    EXPECT_EQ(rsp.userid(0), guest.userId);
    ASSERT_EQ(rsp.portrait_size(), 1);
    EXPECT_TRUE(rsp.portrait(0).has_portraitid()) << "no picture uploaded: the skin's avatar";
    ASSERT_EQ(rsp.createtime_size(), 1);
    EXPECT_EQ(rsp.createtime(0), 7);
}

}  // namespace

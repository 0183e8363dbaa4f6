// The lobby's shop, leaderboards and profiles over real frames, on a catalogue of the test's own: the
// player record for article -1, a purchase that takes its gold once, refusals that change nothing,
// rentals, wearing, boards and standings from recorded matches, and the nickname rule. Two connections
// of one account race for the same gold (the store suite races store connections).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "CommandId.h"
#include "GameServer.h"
#include "lobby/Nickname.h"
#include "lobby/ShopCatalogue.h"
#include "store/SqliteLobbyStore.h"
#include "store/SqliteStore.h"
#include "support/ServerFixture.h"
#include "msg_snakesgame.pb.h"

using namespace servertest;

namespace {

// Requests and their answers are neighbours: 15 and 16, 17 and 18, 19 and 20. A purchase, 24, has
// no number of its own for the answer: it comes back as 20, or as 23 when the article is -1.
constexpr uint16_t kReqRank = 15;
constexpr uint16_t kRespRank = 16;
constexpr uint16_t kReqUserData = 17;
constexpr uint16_t kRespUserData = 18;
constexpr uint16_t kAlterUserData = 19;
constexpr uint16_t kRspAlterUserData = 20;
constexpr uint16_t kPlayerRecord = 23;
constexpr uint16_t kReqBuyArticle = 24;
// The balances expected below are worked out from this, for example 1000 - 200 = 800 after buying
// skin 1.
constexpr int32_t kStartingGold = 1000;  // a new guest's balance (LobbySettings)

// Creates the parent folders first, since a stream does not, and replaces a file that already
// exists. The file is closed when the function returns, so a reader started afterwards sees all of
// it.
void writeFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Skins 0 (free), 1 (200), 2 (900), 3 (1500, more than a guest has); effect 500 rented for 7 days at 300,
// effect 501 bought for good at 400.
void writeCatalogue(const std::string& dir) {
    writeFile(dir + "/skin/snake.skin.json",
              R"({"skins": [{"id": 0, "price": 0}, {"id": 1, "price": 200}, {"id": 2, "price": 900},
                            {"id": 3, "price": 1500}]})");
    writeFile(dir + "/effect/effect.json",
              R"({"effects": [{"id": 500, "price": 300, "limitDays": "7 days"},
                              {"id": 501, "price": 400, "limitDays": "forever"}]})");
}

// Wall-clock time since the epoch, not a steady clock, because rental ends are absolute times that
// must compare with it.
int64_t wallSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Starts a server on the small catalogue for each test and logs one new guest in. The helpers
// below send one request and wait for its answer, except buy(), which leaves the waiting to its
// caller.
class LobbyServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Written before the server starts, so that the prices are in place whenever it loads
        // them.
        writeCatalogue(dir.path() + "/data/" + ShopCatalogue::kDataSubdirectory);
        server = std::make_unique<InProcessServer>(testOptions(dir.path()));
        ASSERT_TRUE(server->started());
        ASSERT_TRUE(client.connect(server->lobbyPort()));
        ASSERT_TRUE(loginGuest(client, guest));
    }

    // Just sends; the result says whether the send worked, not whether the purchase did. A userId
    // of 0 stands for the connection's own account, and another value lets a test name an account
    // that is not its own.
    bool buy(TestClient& c, int32_t article, int32_t userId = 0) {
        Snake::ReqBuyArticle req;
        req.set_articleid(article);
        req.set_userid(userId ? userId : c.headerUserId);
        return c.send(kReqBuyArticle, req);
    }
    // The answer to a purchase or a wear: succ.
    bool bought(TestClient& c, int32_t article) {
        EXPECT_TRUE(buy(c, article));
        Received r;
        // The second check guards the dereferences below against a frame that arrived with the
        // right command but no message of this type.
        if (!c.waitFor(kRspAlterUserData, r) || !r.as<Snake::RspAlterUserData>()) {
            ADD_FAILURE() << "no answer";
            return false;
        }
        // The answer names the article it is about, which ties it to this request.
        EXPECT_EQ(r.as<Snake::RspAlterUserData>()->id(), article);
        return r.as<Snake::RspAlterUserData>()->succ();
    }
    // Asks for article -1, which the server answers with the player's record instead of a sale.
    // The message is copied out because the received frame goes away with this call.
    Snake::Player record(TestClient& c) {
        EXPECT_TRUE(buy(c, -1));
        Received r;
        if (!c.waitFor(kPlayerRecord, r) || !r.as<Snake::Player>()) {
            ADD_FAILURE() << "no player record";
            return {};
        }
        return *r.as<Snake::Player>();
    }
    static bool owns(const Snake::Player& p, int32_t article) {
        for (const Snake::Article& a : p.article())
            if (a.articleid() == article) return true;
        return false;
    }
    // Puts a finished match straight into the store, without anyone playing. The work runs on the
    // server's own thread, so the test does not touch the store while the server is using it. A
    // failed ASSERT leaves just the lambda; the test itself goes on and is reported as failed.
    void recordMatch(int32_t userId, int32_t roomType, int32_t mass, int32_t kills) {
        server->onIoThread([&](GameServer& g) {
            MatchResult r;
            r.userId = userId;
            r.roomType = roomType;
            r.mass = mass;
            r.kills = kills;
            // One fixed day for all matches, so that two results of the same player in the same
            // room type compete for a single place on the board.
            r.day = "2026-12-30";
            ASSERT_TRUE(g.store().recordMatch(r));
        });
    }
    // Nickname and sex travel in one message and are accepted or refused together. No answer gives
    // false just as a refusal does, so callers check the record afterwards.
    bool rename(TestClient& c, const std::string& nickname, bool sex) {
        Snake::Player change;
        change.set_userid(c.headerUserId);
        change.set_nickname(nickname);
        change.set_sex(sex);
        EXPECT_TRUE(c.send(kAlterUserData, change));
        Received r;
        return c.waitFor(kRspAlterUserData, r) && r.as<Snake::RspAlterUserData>() &&
               r.as<Snake::RspAlterUserData>()->succ();
    }

    // Comes first so that it is destroyed last, after the clients and the server that works in it.
    TempDir dir;
    std::unique_ptr<InProcessServer> server;
    TestClient client;
    Guest guest;
};

TEST_F(LobbyServicesTest, ArticleMinusOneOnlyAnswersThePlayerRecord) {
    const Snake::Player p = record(client);
    EXPECT_EQ(p.userid(), guest.userId);
    EXPECT_EQ(p.money(), kStartingGold);
    EXPECT_EQ(p.article_size(), 0);
    EXPECT_EQ(p.curskin(), 0);
    // Asks for presence rather than for 0, as the field is left out when nothing is worn.
    EXPECT_FALSE(p.has_curvision()) << "no effect is worn";
    EXPECT_EQ(record(client).money(), kStartingGold) << "asking again spends nothing";
}

TEST_F(LobbyServicesTest, APurchaseTakesItsGoldOnceAndRecordsTheArticle) {
    EXPECT_TRUE(bought(client, 1));
    Snake::Player p = record(client);
    EXPECT_EQ(p.money(), kStartingGold - 200);
    EXPECT_TRUE(owns(p, 1));
    EXPECT_EQ(p.curskin(), 0) << "bought, not worn";

    // The same article again is worn, never charged again.
    EXPECT_TRUE(bought(client, 1));
    p = record(client);
    EXPECT_EQ(p.money(), kStartingGold - 200);
    EXPECT_EQ(p.curskin(), 1);
    // Wearing must not add a second entry for the same article.
    EXPECT_EQ(p.article_size(), 1);
}

TEST_F(LobbyServicesTest, RefusedPurchasesLeaveTheRecordAsItWas) {
    struct Case {
        int32_t article;
        const char* why;
    };
    // Article 3 costs 1500 against a balance of 1000; the other three are not for sale at all.
    // Nothing is bought in this loop, so each case starts from the same untouched record.
    for (const Case& c : {Case{3, "more than the balance"}, Case{77, "not in the catalogue"},
                          Case{-2, "no such article"}, Case{502, "an effect the catalogue lacks"}}) {
        SCOPED_TRACE(c.why);
        EXPECT_FALSE(bought(client, c.article));
        const Snake::Player p = record(client);
        EXPECT_EQ(p.money(), kStartingGold);
        EXPECT_EQ(p.article_size(), 0);
    }
    // Takes 900 of the 1000, so the next refusal is for lack of gold although the article exists
    // and cost less than the starting balance.
    EXPECT_TRUE(bought(client, 2));
    EXPECT_FALSE(bought(client, 501)) << "100 gold left, 400 asked";
    EXPECT_EQ(record(client).money(), kStartingGold - 900);
}

TEST_F(LobbyServicesTest, ARentalEndsAfterItsTermAndABoughtEffectNever) {
    // Taken before the purchase. With the clock read again after it, this brackets the rental's
    // end: seven days, or 604800 seconds, counted from some moment between the two.
    const int64_t before = wallSeconds();
    EXPECT_TRUE(bought(client, 500));
    EXPECT_TRUE(bought(client, 501));
    const Snake::Player p = record(client);
    // 300 for the rental and 400 for the effect bought for good.
    EXPECT_EQ(p.money(), kStartingGold - 700);
    // Without this flag the loop would pass on an empty list.
    bool sawRental = false;
    for (const Snake::Article& a : p.article()) {
        if (a.articleid() == 500) {
            sawRental = true;
            ASSERT_TRUE(a.has_exceed_time());
            EXPECT_GE(a.exceed_time(), before + 7 * 86400) << "seconds since the epoch, as the shop counts";
            EXPECT_LE(a.exceed_time(), wallSeconds() + 7 * 86400);
        }
        if (a.articleid() == 501) {
            // An effect owned for good carries no end at all, rather than an end of 0.
            EXPECT_FALSE(a.has_exceed_time());
        }
    }
    EXPECT_TRUE(sawRental);
    EXPECT_TRUE(bought(client, 500)) << "owned now: worn";
    EXPECT_EQ(record(client).curvision(), 500);
}

TEST_F(LobbyServicesTest, AWornEffectWhoseRentalEndedIsLeftOutOfTheRecord) {
    // A rental that ended a moment ago, written through a store connection of the test's own.
    std::string error;
    // Opens the same database file that the running server has open, so what is written here is
    // what the server reads next.
    std::unique_ptr<SqliteLobbyStore> store =
        SqliteLobbyStore::open(dir.path() + "/data/" + SqliteStore::kFileName, error);
    ASSERT_NE(store, nullptr) << error;
    // The store counts in milliseconds, while the record sent to players counts in seconds.
    const int64_t nowMs = wallSeconds() * 1000;
    // The rental runs from two seconds ago to one second ago: still open at the moment of
    // purchase, over by the time the record is asked for. The effect can therefore be owned, worn
    // and expired without the test having to wait.
    ASSERT_EQ(store->buyArticle(guest.userId, 500, 300, nowMs - 1000, nowMs - 2000), LobbyStore::Purchase::Bought);
    ASSERT_TRUE(store->wearEffect(guest.userId, 500));
    const Snake::Player p = record(client);
    EXPECT_FALSE(owns(p, 500));
    EXPECT_FALSE(p.has_curvision()) << "back to no trail";
    EXPECT_TRUE(bought(client, 500)) << "rented again";
    // Two rentals at 300 each leave 400: the ended one does not make the effect count as owned, so
    // it is charged again instead of being worn.
    EXPECT_EQ(record(client).money(), kStartingGold - 600);
}

// The login answer and the shop's record tell the same story: a running rental's end in seconds since the
// epoch (the unit the shop counts down in), an ended one left out and what it dressed worn no more.
TEST_F(LobbyServicesTest, TheLoginAnswerShowsRentalsAsTheShopRecordDoes) {
    std::string error;
    std::unique_ptr<SqliteLobbyStore> store =
        SqliteLobbyStore::open(dir.path() + "/data/" + SqliteStore::kFileName, error);
    ASSERT_NE(store, nullptr) << error;
    const int64_t nowMs = wallSeconds() * 1000;
    // A skin rented until a second ago (the store keeps an end for any article) and worn.
    ASSERT_EQ(store->buyArticle(guest.userId, 2, 0, nowMs - 1000, nowMs - 2000), LobbyStore::Purchase::Bought);
    // Has to follow the purchase, so that the account is wearing something whose term has run out.
    ASSERT_TRUE(store->wearSkin(guest.userId, 2));
    ASSERT_TRUE(bought(client, 500)) << "rented";
    // The same request twice: the first one pays for the rental, the second finds it owned and
    // puts it on.
    ASSERT_TRUE(bought(client, 500)) << "worn";
    // Fetched before the second login, since a new login of the same account may close this
    // connection.
    const Snake::Player shop = record(client);

    TestClient again;
    ASSERT_TRUE(again.connect(server->lobbyPort()));
    Snake::ReqPresence login;
    login.set_userid(guest.userId);
    login.set_action(Snake::ReqPresence::ACT_GAME_IN);
    login.set_channel("test");
    login.set_password(guest.password);
    again.headerUserId = guest.userId;
    ASSERT_TRUE(again.send(Cmd::ReqPresence, login));
    Received r;
    ASSERT_TRUE(again.waitFor(Cmd::RspPresence, r));
    // Refers into the message that r holds, so r must not be filled again while this is in use.
    const Snake::Player& presence = r.as<Snake::RspPresence>()->player();

    // Computed after the rental was made, so the true end cannot be later. If two seconds passed
    // in between, the end is weekEnd - 2; the check below allows up to 60 for a slow run.
    const int64_t weekEnd = wallSeconds() + 7 * 86400;
    for (const Snake::Player* p : {&shop, &presence}) {
        SCOPED_TRACE(p == &shop ? "shop record" : "login answer");
        EXPECT_FALSE(owns(*p, 2)) << "the ended rental is left out";
        EXPECT_EQ(p->curskin(), 0) << "back to the default skin";
        EXPECT_EQ(p->curvision(), 500);
        ASSERT_TRUE(owns(*p, 500));
        for (const Snake::Article& a : p->article()) {
            if (a.articleid() != 500) continue;
            EXPECT_GE(a.exceed_time(), weekEnd - 60) << "seconds since the epoch";
            EXPECT_LE(a.exceed_time(), weekEnd);
        }
    }
    for (const Snake::Article& a : presence.article()) {
        for (const Snake::Article& b : shop.article()) {
            // Pairs the two lists by article id, so their order does not matter. Both answers read
            // the same stored end, hence the exact comparison.
            if (a.articleid() != b.articleid()) continue;
            EXPECT_EQ(a.exceed_time(), b.exceed_time()) << a.articleid();
        }
    }
}

TEST_F(LobbyServicesTest, TwoConnectionsOfOneAccountBuyingAtOnceSpendTheGoldOnce) {
    TestClient second;
    ASSERT_TRUE(second.connect(server->lobbyPort()));
    // The second login and both purchases leave together; which connection the server still serves when
    // its purchase arrives is up to the race.
    Snake::ReqPresence login;
    login.set_userid(guest.userId);
    login.set_action(Snake::ReqPresence::ACT_GAME_IN);
    login.set_channel("test");
    login.set_password(guest.password);
    second.headerUserId = guest.userId;
    ASSERT_TRUE(second.send(Cmd::ReqPresence, login));
    // Up to six purchases of one article arrive in an order the test does not control. Whichever
    // is served first pays 900, and the rest must find the article owned, so the outcome is the
    // same for each order: 100 gold and one article.
    for (int i = 0; i < 3; ++i) {
        // The first connection may already be closed by the second login: its sends may fail.
        buy(client, 2, guest.userId);
        ASSERT_TRUE(buy(second, 2, guest.userId));
    }
    Received r;
    // The answer to the login must have come before the record is asked for on this connection.
    ASSERT_TRUE(second.waitFor(Cmd::RspPresence, r));
    // Answers to the three purchases may still be on their way. This lets them pass before the
    // final balance is read.
    second.drain(std::chrono::milliseconds(300));
    const Snake::Player p = record(second);
    EXPECT_EQ(p.money(), kStartingGold - 900);
    EXPECT_EQ(p.article_size(), 1);
}

TEST_F(LobbyServicesTest, ARequestAboutAnotherAccountClosesTheConnection) {
    // The test never creates an account with this id. Naming an id other than the one logged in is
    // enough, and the connection is closed instead of getting a refusal.
    ASSERT_TRUE(buy(client, 1, guest.userId + 1));
    EXPECT_TRUE(client.waitForClose());
}

TEST_F(LobbyServicesTest, BoardsAndStandingsComeFromTheRecordedMatches) {
    TestClient other;
    Guest second;
    ASSERT_TRUE(other.connect(server->lobbyPort()));
    ASSERT_TRUE(loginGuest(other, second));
    // In room type 0 the guest ends with a best mass of 1200 and best kills of 7, against 1500 and
    // 1 for the second player. The mass and kill boards therefore come out in opposite orders.
    // Room type 1 gets no match at all, and type 2 just one.
    recordMatch(guest.userId, 0, 900, 2);
    recordMatch(second.userId, 0, 1500, 1);
    recordMatch(guest.userId, 0, 1200, 7);  // the same day: the better match counts
    recordMatch(second.userId, 2, 300, 0);
    EXPECT_TRUE(bought(client, 1));
    EXPECT_TRUE(bought(client, 1));  // worn: the board shows the worn skin's picture

    Snake::ReqRank req;
    req.set_ranknum(50);
    ASSERT_TRUE(client.send(kReqRank, req));
    Received r;
    ASSERT_TRUE(client.waitFor(kRespRank, r));
    const auto& rank = *r.as<Snake::RespRank>();
    // The boards are told apart by position: 0 is mass and 1 is kills in room type 0, 2 belongs to
    // room type 1, and 4 to room type 2.
    ASSERT_EQ(rank.rank_size(), 5);
    const Snake::Rank& endlessMass = rank.rank(0);
    ASSERT_EQ(endlessMass.userid_size(), 2);
    EXPECT_EQ(endlessMass.userid(0), second.userId);
    // Whole numbers of this size are exact in a float, so plain equality holds.
    EXPECT_EQ(endlessMass.data(0), 1500.f);
    EXPECT_EQ(endlessMass.userid(1), guest.userId);
    EXPECT_EQ(endlessMass.data(1), 1200.f);
    EXPECT_EQ(endlessMass.username_size(), 2);
    EXPECT_EQ(endlessMass.portrait_size(), 2);
    // The lists of a board run in parallel: index 1 is the guest in each of them, and the id is
    // that of skin 1, which it wears.
    EXPECT_EQ(endlessMass.portrait(1).portraitid(), 1);
    EXPECT_EQ(rank.rank(1).userid(0), guest.userId) << "most kills";
    EXPECT_EQ(rank.rank(1).data(0), 7.f);
    EXPECT_EQ(rank.rank(2).userid_size(), 0) << "nobody played a timed match";
    EXPECT_EQ(rank.rank(4).userid(0), second.userId);

    req.set_ranknum(1);
    ASSERT_TRUE(client.send(kReqRank, req));
    // Fills r anew, so rank above, which refers into the earlier message, must not be read from
    // here on.
    ASSERT_TRUE(client.waitFor(kRespRank, r));
    // Two players have a place on this board; the requested length of 1 cuts it to the first.
    EXPECT_EQ(r.as<Snake::RespRank>()->rank(0).userid_size(), 1);

    Snake::ReqUserData data;
    data.set_userid(guest.userId);
    ASSERT_TRUE(client.send(kReqUserData, data));
    ASSERT_TRUE(client.waitFor(kRespUserData, r));
    const auto& profile = *r.as<Snake::RespUserData>();
    // Totals add up all matches, 900 + 1200 mass and 2 + 7 kills, while the boards count the
    // better match of the day.
    EXPECT_EQ(profile.totalmess(), 2100);
    EXPECT_EQ(profile.totalkill(), 9);
    ASSERT_EQ(profile.data_size(), 5);
    ASSERT_EQ(profile.rank_size(), 5);
    // The same five positions as the boards: the best value in data, the place in rank. Here 1200
    // stands second behind 1500. Places start at 1, which leaves 0 free to mean not ranked.
    EXPECT_EQ(profile.data(0), 1200.f);
    EXPECT_EQ(profile.rank(0), 2.f);
    EXPECT_EQ(profile.rank(1), 1.f);
    EXPECT_EQ(profile.rank(2), 0.f) << "not ranked where it never played";
    EXPECT_EQ(profile.rank(4), 0.f);
}

TEST_F(LobbyServicesTest, ANicknameChangeFollowsTheRulesAndShowsEverywhere) {
    // Four characters of three bytes each make 12 bytes, the longest name allowed. "thirteen_byte"
    // below is one byte over.
    EXPECT_TRUE(rename(client, "昵称昵称", true));
    Snake::Player p = record(client);
    EXPECT_EQ(p.nickname(), "昵称昵称");
    EXPECT_TRUE(p.sex());

    for (const std::string& bad : {std::string(""), std::string("thirteen_byte"), std::string("tab\there"),
                                   std::string("del\x7f"), std::string(" lead"), std::string("trail "),
                                   std::string("bad\xff"), std::string("a<b>"), std::string("zero\xe2\x80\x8bw")}) {
        SCOPED_TRACE(bad);
        // Sends the opposite sex along with the bad name, so the check after it also shows that no
        // half of a refused change is kept.
        EXPECT_FALSE(rename(client, bad, false));
        p = record(client);
        EXPECT_EQ(p.nickname(), "昵称昵称") << "a refused change changes nothing";
        EXPECT_TRUE(p.sex());
    }

    // A match in room type 1 puts the guest on board 2, which was empty until now.
    recordMatch(guest.userId, 1, 400, 3);
    Snake::ReqRank req;
    req.set_ranknum(5);
    ASSERT_TRUE(client.send(kReqRank, req));
    Received r;
    ASSERT_TRUE(client.waitFor(kRespRank, r));
    EXPECT_EQ(r.as<Snake::RespRank>()->rank(2).username(0), "昵称昵称") << "on the board";
}

// Checks the rule directly, without a server. The length is counted in bytes, not characters: the
// four-character name takes 12 and passes, and the same name with one letter more takes 13 and
// fails. One literal is split in two because a hex escape takes in all the hex digits that follow,
// and "ab" would be read as part of it.
TEST(NicknameRule, LengthCharactersAndMarks) {
    struct Case {
        std::string name;
        bool allowed;
    };
    const Case cases[] = {{"Grace_1.x-y", true}, {"a", true},          {"昵称昵称", true},    {"two words", true},
                          {"", false},           {"abcdefghijklm", false}, {"昵称昵称a", false}, {"a\nb", false},
                          {"a\x01", false},      {"\xc2\x85x", false},  {"\xc0\xaf", false},   {"\xed\xa0\x80", false},
                          {"a|b", false},        {"\xe2\x80\xae" "ab", false}, {"\xef\xbb\xbfx", false}};
    for (const Case& c : cases) EXPECT_EQ(Nickname::isAllowed(c.name), c.allowed) << c.name;
}

// Loads straight from the folder that holds skin and effect, with no server or data subdirectory
// involved.
TEST(ShopCatalogueFiles, PricesAndTermsComeFromTheFiles) {
    TempDir dir;
    writeCatalogue(dir.path());
    const ShopCatalogue catalogue = ShopCatalogue::loadFrom(dir.path());
    ASSERT_NE(catalogue.find(2), nullptr);
    EXPECT_EQ(catalogue.find(2)->price, 900);
    // A rentSeconds of 0 means the article is bought for good.
    EXPECT_EQ(catalogue.find(2)->rentSeconds, 0);
    ASSERT_NE(catalogue.find(500), nullptr);
    EXPECT_EQ(catalogue.find(500)->rentSeconds, 7 * ShopCatalogue::kSecondsPerDay);
    EXPECT_EQ(catalogue.find(501)->rentSeconds, 0) << "a term without a number of days is no rental";
    EXPECT_EQ(catalogue.find(77), nullptr);

    writeFile(dir.path() + "/effect/effect.json", "{broken");
    // The files are read anew on each loadFrom call, so the broken text takes effect here. Just
    // the articles of that file are lost; the skins still load, as the next check shows.
    EXPECT_EQ(ShopCatalogue::loadFrom(dir.path()).find(500), nullptr) << "a broken file sells nothing";
    EXPECT_NE(ShopCatalogue::loadFrom(dir.path()).find(2), nullptr);
    TempDir empty;
    // Missing files give an empty catalogue, not an error.
    EXPECT_EQ(ShopCatalogue::loadFrom(empty.path()).size(), 0u);
}

TEST(ShopCatalogueFiles, ARentalTermCountsInTheUnitItNames) {
    struct Case {
        const char* limitDays;
        int64_t seconds;
    };
    // A number without a unit counts as days, so "3" gives 259200 seconds. Singular and plural are
    // both understood, and a leading space is skipped. Text without a number, an empty term and a
    // negative one all give 0, which makes the article a permanent purchase.
    const Case cases[] = {{"7 days", 7 * 86400}, {"1 day", 86400},     {"3", 3 * 86400},       {"12 hours", 12 * 3600},
                          {"1 hour", 3600},      {"30 minutes", 1800}, {"45 seconds", 45},     {" 2 seconds", 2},
                          {"forever", 0},        {"", 0},              {"-5 seconds", 0}};
    for (const Case& c : cases) {
        TempDir dir;
        writeFile(dir.path() + "/skin/snake.skin.json", R"({"skins": [{"id": 0, "price": 0}]})");
        writeFile(dir.path() + "/effect/effect.json",
                  std::string(R"({"effects": [{"id": 500, "price": 1, "limitDays": ")") + c.limitDays + R"("}]})");
        const ShopCatalogue catalogue = ShopCatalogue::loadFrom(dir.path());
        // Whatever the term says, the article stays in the catalogue; an odd term changes how long
        // it lasts, not whether it is sold.
        ASSERT_NE(catalogue.find(500), nullptr) << c.limitDays;
        EXPECT_EQ(catalogue.find(500)->rentSeconds, c.seconds) << c.limitDays;
    }
}

}  // namespace

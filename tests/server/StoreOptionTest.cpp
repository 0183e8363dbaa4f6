// The built program on the store it is told to use: a guest's match on PostgreSQL outlives a restart of
// the server, two servers on one database spend an account's gold once and share the social side, and a
// store that cannot be had ends the start with a clear reason and exit code (never the password of its
// connection string).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>

#include <curl/curl.h>

#include "CommandId.h"
#include "LoopbackPort.h"
#include "PostgresEnvironment.h"
#include "PostgresServer.h"
#include "lobby/ShopCatalogue.h"
#include "store/PgSocialStore.h"
#include "store/PgStore.h"
#include "support/RoomSteps.h"
#include "support/ServerFixture.h"

using namespace servertest;
using testsupport::PostgresServer;

namespace {

[[maybe_unused]] ::testing::Environment* const kPostgres =
    ::testing::AddGlobalTestEnvironment(new testsupport::PostgresEnvironment);

constexpr uint16_t kRspAlterUserData = 20;
constexpr uint16_t kReqBuyArticle = 24;

std::vector<std::string> serverArgs(const std::string& dataDir, const std::string& store) {
    return {"--lobby-port", "0", "--room-port", "0", "--bind", "127.0.0.1", "--data-dir", dataDir, "--store", store,
            "--log-level", "debug", "--room-fill", "0", "--gears", "0"};
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(StoreOptionTest, OnPostgresAGuestsMatchOutlivesARestartOfTheServer) {
    PostgresServer* postgres = PostgresServer::shared();
    ASSERT_NE(postgres, nullptr);
    const std::string uri = postgres->createDatabase();
    ASSERT_FALSE(uri.empty());
    TempDir dir;
    const std::string log = dir.file("server.log");
    Guest guest;
    int32_t money = 0;
    {
        ServerProcess server(serverArgs(dir.file("data"), uri), log);
        ASSERT_TRUE(server.started()) << readFile(log);
        TestClient lobby;
        TestClient room;
        ASSERT_TRUE(lobby.connect(server.lobbyPort()));
        Received reply;
        ASSERT_TRUE(lobby.login(0, "0", reply));
        guest.userId = reply.as<Snake::RspPresence>()->player().userid();
        guest.password = reply.as<Snake::RspPresence>()->password();
        money = reply.as<Snake::RspPresence>()->player().money();
        // Born by the left wall and heading into it: a match that ends at once, in a death.
        Snake::RoomInit init;
        ASSERT_TRUE(joinRoom(lobby, room, guest.userId, 0, init));
        ASSERT_TRUE(sendBornPoint(room, init, 150, 1600));
        ASSERT_TRUE(sendControl(room, init, 3.14159f, false));
        bool died = false, paid = false;
        while (!(died && paid) && room.next(reply)) {
            if (reply.cmdId == Cmd::BroadSnakeDie) {
                for (int id : reply.as<Snake::BroadSnakeDie>()->userid()) died |= id == guest.userId;
            }
            if (reply.cmdId == Cmd::BroadGoldChange) {
                // The gold the match earned, stored with its result.
                money += reply.as<Snake::BroadGoldChange>()->money();
                paid = true;
            }
        }
        ASSERT_TRUE(died);
        ASSERT_TRUE(paid);
        EXPECT_EQ(server.signalAndWait(SIGTERM), 0);
    }
    {
        ServerProcess again(serverArgs(dir.file("data"), uri), log);
        ASSERT_TRUE(again.started()) << readFile(log);
        TestClient lobby;
        ASSERT_TRUE(lobby.connect(again.lobbyPort()));
        Received reply;
        ASSERT_TRUE(lobby.login(guest.userId, guest.password, reply));
        EXPECT_EQ(reply.as<Snake::RspPresence>()->player().userid(), guest.userId) << "the credential still opens it";
        EXPECT_EQ(reply.as<Snake::RspPresence>()->player().money(), money);
        EXPECT_EQ(again.signalAndWait(SIGTERM), 0);
    }
    std::string error;
    std::unique_ptr<PgStore> store = PgStore::open(uri, error);
    ASSERT_NE(store, nullptr) << error;
    const std::optional<Account> account = store->loadAccount(guest.userId);
    ASSERT_TRUE(account);
    EXPECT_EQ(account->matches, 1) << "the match ended in the death was recorded in the database";
    const std::string written = readFile(log);
    EXPECT_NE(written.find("store: postgresql://snake:***@127.0.0.1"), std::string::npos) << written;
    EXPECT_EQ(written.find(postgres->password()), std::string::npos) << "the password is never logged";
}

// Two lobby processes on one database, one account logged in on each: the same skin bought through both at
// the same moment is paid for once.
TEST(StoreOptionTest, TwoServersOnOneDatabaseSpendAnAccountsGoldOnce) {
    PostgresServer* postgres = PostgresServer::shared();
    ASSERT_NE(postgres, nullptr);
    const std::string uri = postgres->createDatabase();
    ASSERT_FALSE(uri.empty());
    TempDir dir;
    constexpr int32_t kPrice = 900;  // of a guest's 1000: once only
    const std::string skins = R"({"skins": [{"id": 0, "price": 0}, {"id": 2, "price": 900}]})";
    const std::string effects = R"({"effects": []})";
    std::vector<std::unique_ptr<ServerProcess>> servers;
    for (const char* name : {"a", "b"}) {
        const std::string data = dir.file(name);
        const std::string catalogue = data + "/" + ShopCatalogue::kDataSubdirectory;
        std::filesystem::create_directories(catalogue + "/skin");
        std::filesystem::create_directories(catalogue + "/effect");
        std::ofstream(catalogue + "/skin/snake.skin.json") << skins;
        std::ofstream(catalogue + "/effect/effect.json") << effects;
        servers.push_back(std::make_unique<ServerProcess>(serverArgs(data, uri), dir.file(std::string(name) + ".log")));
        ASSERT_TRUE(servers.back()->started()) << readFile(dir.file(std::string(name) + ".log"));
    }
    TestClient first;
    ASSERT_TRUE(first.connect(servers[0]->lobbyPort()));
    Guest guest;
    ASSERT_TRUE(loginGuest(first, guest));
    TestClient second;
    ASSERT_TRUE(second.connect(servers[1]->lobbyPort()));
    Received reply;
    ASSERT_TRUE(second.login(guest.userId, guest.password, reply)) << "the other process knows the account";
    EXPECT_EQ(reply.as<Snake::RspPresence>()->player().userid(), guest.userId);

    Snake::ReqBuyArticle buy;
    buy.set_articleid(2);
    buy.set_userid(guest.userId);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(first.send(kReqBuyArticle, buy));
        ASSERT_TRUE(second.send(kReqBuyArticle, buy));
    }
    for (TestClient* c : {&first, &second}) {
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(c->waitFor(kRspAlterUserData, reply));
    }
    std::string error;
    std::unique_ptr<PgStore> store = PgStore::open(uri, error);
    ASSERT_NE(store, nullptr) << error;
    const std::optional<Account> account = store->loadAccount(guest.userId);
    ASSERT_TRUE(account);
    EXPECT_EQ(account->gold, 1000 - kPrice);
    ASSERT_EQ(account->articles.size(), 1u);
    EXPECT_EQ(account->articles[0].articleId, 2);
}

size_t collect(char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

// The body of a page on loopback, "" unless it answered 200.
std::string fetchPage(uint16_t port, const std::string& pathAndQuery) {
    std::string body;
    CURL* curl = curl_easy_init();
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + pathAndQuery;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    long status = 0;
    if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    return status == 200 ? body : std::string();
}

// The social side on one database from two processes: an account's welcome mail is added once whichever
// lobby it logs in to, and the share page (a store connection of the HTTP side's own) reads the same
// database.
TEST(StoreOptionTest, TwoServersOnOneDatabaseShareTheSocialSide) {
    PostgresServer* postgres = PostgresServer::shared();
    ASSERT_NE(postgres, nullptr);
    const std::string uri = postgres->createDatabase();
    ASSERT_FALSE(uri.empty());
    TempDir dir;
    std::vector<std::string> withPage = serverArgs(dir.file("a"), uri);
    withPage.insert(withPage.end(), {"--http-port", "0"});
    ServerProcess first(withPage, dir.file("a.log"));
    ASSERT_TRUE(first.started()) << readFile(dir.file("a.log"));
    ServerProcess second(serverArgs(dir.file("b"), uri), dir.file("b.log"));
    ASSERT_TRUE(second.started()) << readFile(dir.file("b.log"));

    TestClient onFirst;
    ASSERT_TRUE(onFirst.connect(first.lobbyPort()));
    Guest guest;
    ASSERT_TRUE(loginGuest(onFirst, guest));
    TestClient onSecond;
    ASSERT_TRUE(onSecond.connect(second.lobbyPort()));
    Received reply;
    ASSERT_TRUE(onSecond.login(guest.userId, guest.password, reply));

    std::string error;
    std::unique_ptr<PgSocialStore> social = PgSocialStore::open(uri, error);
    ASSERT_NE(social, nullptr) << error;
    bool ok = false;
    EXPECT_EQ(social->mailsOf(guest.userId, ok).size(), 1u) << "one welcome mail, not one per lobby";
    EXPECT_TRUE(ok);
    const std::string page = fetchPage(first.httpPort(), "/dizad?appid=6701&uid=" + std::to_string(guest.userId));
    EXPECT_NE(page.find("Guest" + std::to_string(guest.userId)), std::string::npos) << page;
}

TEST(StoreOptionTest, AStoreThatCannotBeHadEndsTheStartWithTheReasonAndAnExitCode) {
    TempDir dir;
    const std::string closed = std::to_string(testsupport::freeLoopbackPort());
    struct Case {
        const char* name;
        std::string store;
        int exitCode;  // 2: a bad command line; 1: a store that cannot be opened
        const char* says;
    };
    const Case cases[] = {
        {"another kind of database", "mysql://snake@127.0.0.1/snake", 2, "--store takes"},
        {"no path", "sqlite:", 2, "sqlite:PATH"},
        {"a URI libpq cannot read", "postgresql://snake:secretpw%zz@127.0.0.1/snake", 2, "not a valid PostgreSQL URI"},
        {"nobody listens", "postgresql://snake:secretpw@127.0.0.1:" + closed + "/snake", 1, "cannot connect"},
        {"a file that is not a database", "sqlite:" + dir.file("text.db"), 1, "not a database"},
    };
    std::ofstream(dir.file("text.db")) << "this is no database, just text that is long enough";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string log = dir.file("refused.log");
        std::remove(log.c_str());
        ServerProcess server(serverArgs(dir.file("data"), c.store), log);
        EXPECT_FALSE(server.started());
        const int status = server.signalAndWait(0);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal, not an exit";
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
        const std::string written = readFile(log);
        EXPECT_NE(written.find(c.says), std::string::npos) << written;
        EXPECT_EQ(written.find("secretpw"), std::string::npos) << written;
    }
}

}  // namespace

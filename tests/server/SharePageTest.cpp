// The share page on the HTTP side, fetched with libcurl: a player's name, best length and skin picture;
// a nickname holding markup and quotes shown as text, never as markup; links that name no player answered
// 400 and an unknown player 404, with a page each. Also the escaping itself and the mailbox file format.
#include <gtest/gtest.h>

#include <curl/curl.h>

#include "http/SharePage.h"
#include "lobby/MailDropFolder.h"
#include "store/SqliteLobbyStore.h"
#include "store/SqliteStore.h"
#include "support/ServerFixture.h"

using namespace servertest;

namespace {

// Status stays 0 when the transfer fails, so a test expecting 200, 400 or 404 fails instead of
// passing on an empty page.
struct Page {
    long status = 0;
    std::string body;
    std::string type;
};

// libcurl may hand over one body in several pieces, so each is appended. The data has no
// terminating zero, hence the explicit length, and returning anything other than size * n would
// make libcurl abort the transfer.
size_t collect(char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

Page fetch(uint16_t port, const std::string& pathAndQuery) {
    Page page;
    CURL* curl = curl_easy_init();
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + pathAndQuery;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Keeps a proxy set in the environment from catching the loopback request.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &page.body);
    if (curl_easy_perform(curl) == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &page.status);
        // The string belongs to the curl handle and is null when the answer has no content type,
        // so it is tested and copied before the cleanup below.
        char* type = nullptr;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
        if (type) page.type = type;
    }
    curl_easy_cleanup(curl);
    return page;
}

// Members are destroyed in reverse order, so the client goes first, then the server, then the
// directory that holds its files. Keep dir declared before server.
class SharePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ServerOptions options = testOptions(dir.path());
        // Port 0 lets the system choose a free port; the tests ask httpPort() for the real one.
        options.httpPort = 0;
        server = std::make_unique<InProcessServer>(options);
        ASSERT_TRUE(server->started());
        ASSERT_TRUE(lobby.connect(server->lobbyPort()));
        ASSERT_TRUE(loginGuest(lobby, guest));
    }
    // The running server's own database file, which lets a test write a profile past the lobby's
    // checks.
    std::string storePath() const { return dir.path() + "/data/" + SqliteStore::kFileName; }

    TempDir dir;
    std::unique_ptr<InProcessServer> server;
    TestClient lobby;
    Guest guest;
};

TEST_F(SharePageTest, ShowsNameBestLengthAndSkinWithEverythingEscaped) {
    // The lobby refuses such a nickname; one in the store from elsewhere must still come out as text.
    std::string error;
    auto profiles = SqliteLobbyStore::open(storePath(), error);
    ASSERT_TRUE(profiles) << error;
    // The name holds the five characters that need escaping: both angle brackets, both kinds of
    // quote and the ampersand.
    ASSERT_TRUE(profiles->setProfile(guest.userId, "<script>alert(\"x\")</script> O'Neil & co", true));
    ASSERT_TRUE(profiles->wearSkin(guest.userId, 3));
    server->onIoThread([&](GameServer& g) {
        MatchResult r;
        r.userId = guest.userId;
        r.roomType = 1;
        r.mass = 1234;
        r.day = "2026-12-30";
        // An ASSERT inside the lambda leaves only the lambda; the test would go on and fail at the
        // best length below.
        ASSERT_TRUE(g.store().recordMatch(r));
    });

    const Page page = fetch(server->httpPort(), "/dizad?appid=6701&uid=" + std::to_string(guest.userId));
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.type.find("text/html"), std::string::npos);
    // Searching the whole page also means that the page cannot carry a script of its own without
    // breaking this check.
    EXPECT_EQ(page.body.find("<script"), std::string::npos) << page.body.substr(0, 600);
    EXPECT_EQ(page.body.find("O'Neil"), std::string::npos);
    EXPECT_NE(page.body.find("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; O&#39;Neil &amp; co"), std::string::npos);
    EXPECT_NE(page.body.find("Best length: 1234"), std::string::npos);
    EXPECT_NE(page.body.find("<img src=\"data:image/png;base64,iVBORw0KGgo"), std::string::npos)
        << "the worn skin's picture, inline";
}

// A 404 needs a correct appid and a well-formed id that no account has. A missing, empty, signed,
// zero, non-numeric or too large uid gives 400, and so does a wrong or absent appid, even beside
// the id of a real player.
TEST_F(SharePageTest, LinksThatNameNoPlayerGetAPageSayingSo) {
    struct Case {
        std::string query;
        long status;
    };
    // 12%3Cb%3E is 12<b> in URL encoding; the search for <b> below shows that the bad value is not
    // echoed as markup. 99999999999 does not fit in 32 bits.
    for (const Case& c : {Case{"?appid=6701&uid=999999", 404}, Case{"?appid=6701", 400}, Case{"?appid=6701&uid=", 400},
                          Case{"?appid=6701&uid=abc", 400}, Case{"?appid=6701&uid=-5", 400},
                          Case{"?appid=6701&uid=12%3Cb%3E", 400}, Case{"?appid=6701&uid=99999999999", 400},
                          Case{"?appid=6701&uid=0", 400}, Case{"?uid=" + std::to_string(guest.userId), 400},
                          Case{"?appid=1&uid=" + std::to_string(guest.userId), 400}, Case{"", 400}}) {
        SCOPED_TRACE(c.query);
        const Page page = fetch(server->httpPort(), "/dizad" + c.query);
        EXPECT_EQ(page.status, c.status);
        EXPECT_NE(page.body.find("<h1>" + std::to_string(c.status) + "</h1>"), std::string::npos);
        EXPECT_EQ(page.body.find("<b>"), std::string::npos);
    }
    EXPECT_EQ(fetch(server->httpPort(), "/dizad?appid=6701&uid=" + std::to_string(guest.userId)).status, 200)
        << "the server is still there";
}

TEST(SharePageEscapeTest, EveryMarkupCharacterBecomesAnEntity) {
    struct Case {
        const char* in;
        const char* out;
    };
    // The input is taken as plain text, so "&amp;" becomes "&amp;amp;": escaping twice would show
    // entities to the reader. Non-ASCII text passes through unchanged.
    for (const Case& c : {Case{"plain", "plain"}, Case{"", ""}, Case{"<>", "&lt;&gt;"}, Case{"\"'", "&quot;&#39;"},
                          Case{"&amp;", "&amp;amp;"}, Case{"蛇 snake", "蛇 snake"}}) {
        EXPECT_EQ(SharePage::escape(c.in), c.out) << c.in;
    }
    int32_t id = 0;
    // 2147483647 is the largest int32_t. One more has to be refused, not wrapped to a negative id,
    // and a sign or a leading space is refused as well.
    EXPECT_TRUE(SharePage::parseUid("2147483647", id));
    EXPECT_EQ(id, 2147483647);
    EXPECT_FALSE(SharePage::parseUid("2147483648", id));
    EXPECT_FALSE(SharePage::parseUid("+5", id));
    EXPECT_FALSE(SharePage::parseUid(" 5", id));
}

TEST(MailDropFolderTest, ReadsTheOperatorsMailFiles) {
    struct Case {
        const char* text;
        bool good;
        bool everyone;
        size_t recipients;
        int32_t gold;
    };
    // "to" takes one id, a list of ids or the word "all"; one bad element refuses the whole list.
    // Gold may be left out and then counts as 0, but a negative or fractional amount is refused,
    // as are a title that is no string, a missing text, JSON cut short and a top level that is no
    // object.
    for (const Case& c : {Case{R"({"to": 100001, "title": "T", "text": "X", "gold": 5})", true, false, 1, 5},
                          Case{R"({"to": [100001, 100002], "title": "T", "text": "X"})", true, false, 2, 0},
                          Case{R"({"to": "all", "title": "T", "text": "X", "gold": 0})", true, true, 0, 0},
                          Case{R"({"to": "everyone", "title": "T", "text": "X"})", false, false, 0, 0},
                          Case{R"({"to": [100001, "x"], "title": "T", "text": "X"})", false, false, 0, 0},
                          Case{R"({"to": -3, "title": "T", "text": "X"})", false, false, 0, 0},
                          Case{R"({"to": 100001, "title": 7, "text": "X"})", false, false, 0, 0},
                          Case{R"({"to": 100001, "title": "T"})", false, false, 0, 0},
                          Case{R"({"to": 100001, "title": "T", "text": "X", "gold": -1})", false, false, 0, 0},
                          Case{R"({"to": 100001, "title": "T", "text": "X", "gold": 1.5})", false, false, 0, 0},
                          Case{R"({"to": 100001, "title": "T", "text": "X")", false, false, 0, 0},
                          Case{R"([1, 2])", false, false, 0, 0}}) {
        SCOPED_TRACE(c.text);
        MailDropFolder::OperatorMail mail;
        std::string error;
        EXPECT_EQ(MailDropFolder::parse(c.text, mail, error), c.good) << error;
        if (!c.good) {
            EXPECT_FALSE(error.empty());
            // After a refusal the mail's fields are not looked at; only the error text is
            // promised.
            continue;
        }
        EXPECT_EQ(mail.everyone, c.everyone);
        // Mail to all has an empty recipient list and is marked by the everyone flag alone.
        EXPECT_EQ(mail.to.size(), c.recipients);
        EXPECT_EQ(mail.draft.gold, c.gold);
        // The type follows from the gold: 5 gives type 1, while 0 or no gold gives type 0.
        EXPECT_EQ(mail.draft.type, c.gold > 0 ? 1 : 0);
        EXPECT_EQ(mail.draft.title, "T");
    }
}

}  // namespace

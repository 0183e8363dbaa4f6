// The server's HTTP side, fetched with libcurl: update files whole, by range (a resume) and by HEAD; paths
// that leave their folder refused; manifest urls relative to the HTTP root; a guest's drawn portrait at
// the url its login names, the same picture RspPortrait carries.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include <curl/curl.h>
#include <png.h>

#include "CommandId.h"
#include "support/ServerFixture.h"
#include "msg_snakesgame.pb.h"

using namespace servertest;

namespace {

namespace fs = std::filesystem;

// Holds the raw header block, status line included, as text that header() searches. Here ok and
// status answer different questions: a 404 that arrives in full has ok true, while a connection
// cut before any answer leaves ok false and status 0.
struct HttpReply {
    long status = 0;
    std::string body;
    std::string headers;  // lower-cased
    bool ok = false;      // the exchange completed
    // The name must be given in lower case, because fetch() folds the stored headers. A missing
    // header and one with an empty value both give an empty string.
    std::string header(const std::string& name) const {
        const std::string key = "\n" + name + ":";
        // The newline put before both the key and the text makes a name match only at the start of
        // a line, so "length:" cannot match inside "content-length:". Positions found here are one
        // higher than in headers itself, which is why 1 is taken off below. With headers "a:
        // 1\r\n" the key "\na:" is found at 0, start becomes 0 + 3 - 1 = 2, the space moves it to
        // 3, and the value ends before the \r at 4.
        const size_t at = ("\n" + headers).find(key);
        if (at == std::string::npos) return {};
        size_t start = at + key.size() - 1;
        size_t end = headers.find('\r', start);
        while (start < end && headers[start] == ' ') ++start;
        return headers.substr(start, end - start);
    }
};

// Serves libcurl both for the body and for the header lines. The data has no terminating zero, so
// the length is passed along, and returning anything but the full byte count would make libcurl
// abort the transfer.
size_t collect(char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

// A plain request; path is sent as written (no "..", "." folding by the client).
HttpReply fetch(uint16_t port, const std::string& path, const std::string& range = {}, const char* method = "GET") {
    HttpReply reply;
    CURL* curl = curl_easy_init();
    // A full url, such as one the server handed out in a message, is used as it stands; anything
    // else is taken as a path on the loopback port.
    const std::string url = path.rfind("http://", 0) == 0 ? path : "http://127.0.0.1:" + std::to_string(port) + path;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    // Turns proxies off for all hosts, so that a proxy set in the environment does not get the
    // loopback requests.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    // Limits the whole exchange: a server that never answers ends as ok false instead of hanging
    // the test.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply.headers);
    // libcurl puts "bytes=" in front, so the caller gives just the span: "300000-" runs to the end
    // and "-1000" means the last 1000 bytes.
    if (!range.empty()) curl_easy_setopt(curl, CURLOPT_RANGE, range.c_str());
    // HEAD needs its own option. Sent as a custom method, libcurl would still wait for the body
    // that content-length announces.
    if (std::string(method) == "HEAD") curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    else if (std::string(method) != "GET") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method);
    // Error statuses count as success here, since CURLOPT_FAILONERROR is not set; callers check
    // status for those.
    reply.ok = curl_easy_perform(curl) == CURLE_OK;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_easy_cleanup(curl);
    // Header names are case-insensitive in HTTP. Values are folded too, so expected values must be
    // written in lower case. The cast to unsigned char is needed because tolower is undefined for
    // negative values other than EOF.
    for (char& ch : reply.headers) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return reply;
}

// Width and height of a PNG, or 0 × 0 when the bytes are not one.
std::pair<unsigned, unsigned> pngSize(const std::string& bytes) {
    // libpng's simplified reader requires a zeroed structure with its version set before the first
    // call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {0, 0};
    // Must be set before the buffer is sized, as PNG_IMAGE_SIZE depends on the format: four bytes
    // a pixel, so 128 by 128 takes 65536 bytes.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // The size is already known from the header, but decoding the pixels as well makes a picture
    // with damaged or missing data count as 0 by 0.
    const bool read = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    png_image_free(&image);
    return read ? std::make_pair(unsigned(image.width), unsigned(image.height)) : std::make_pair(0u, 0u);
}

// Gives each test a fresh folder, a million-byte update file and a running server with its HTTP
// side on.
class HttpFileServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir.path() + "/data/update");
        // A fixed seed gives the same bytes on each run. Noise, unlike a repeated pattern, makes a
        // slice taken from a wrong offset show up as different.
        std::mt19937 rng(7);
        archive.resize(1000000);
        for (char& ch : archive) ch = static_cast<char>(rng());
        // The temporary stream closes at the end of the statement, so the file is complete on disk
        // before the server starts.
        std::ofstream(dir.path() + "/data/update/res.zip", std::ios::binary) << archive;
        ServerOptions options = testOptions(dir.path());
        // Port 0 lets the system choose a free one, which is read back below once the server has
        // started.
        options.httpPort = 0;
        server = std::make_unique<InProcessServer>(options);
        ASSERT_TRUE(server->started());
        port = server->httpPort();
        ASSERT_NE(port, 0);
    }

    // Declared before the server, so it is destroyed after it: the folder outlives the server that
    // uses it.
    TempDir dir;
    std::string archive;
    std::unique_ptr<InProcessServer> server;
    uint16_t port = 0;
};

TEST_F(HttpFileServerTest, UpdateFileWholeByRangeAndByHead) {
    const HttpReply whole = fetch(port, "/update/res.zip");
    EXPECT_EQ(whole.status, 200);
    // Compared inside EXPECT_TRUE so that a failure does not print a million bytes.
    EXPECT_TRUE(whole.body == archive) << "the whole file, byte for byte";
    EXPECT_EQ(whole.header("accept-ranges"), "bytes");

    struct Case {
        const char* range;
        // Where the expected bytes lie in the archive. For "-1000" that is 1000000 - 1000 =
        // 999000, up to the last index 999999.
        size_t from, length;
        const char* contentRange;
    };
    const Case cases[] = {
        {"300000-", 300000, 700000, "bytes 300000-999999/1000000"},  // the resume of a cut download
        {"0-0", 0, 1, "bytes 0-0/1000000"},
        {"999999-", 999999, 1, "bytes 999999-999999/1000000"},
        {"-1000", 999000, 1000, "bytes 999000-999999/1000000"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.range);
        const HttpReply part = fetch(port, "/update/res.zip", k.range);
        EXPECT_EQ(part.status, 206);
        EXPECT_EQ(part.header("content-range"), k.contentRange);
        EXPECT_TRUE(part.body == archive.substr(k.from, k.length)) << "got " << part.body.size() << " bytes";
    }
    // Past the end, and backwards (which the library itself refuses, without naming the size).
    for (const char* outside : {"1000000-", "0-1000000", "5-3"}) {
        SCOPED_TRACE(outside);
        const HttpReply refused = fetch(port, "/update/res.zip", outside);
        EXPECT_EQ(refused.status, 416);
        // The refusal must not carry the file either, so the archive's first 16 bytes are looked
        // for in its body.
        EXPECT_EQ(refused.body.find(archive.substr(0, 16)), std::string::npos);
        if (std::string(outside) != "5-3") {
            EXPECT_EQ(refused.header("content-range"), "bytes */1000000");
        }
    }

    const HttpReply head = fetch(port, "/update/res.zip", {}, "HEAD");
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.header("content-length"), "1000000");
    EXPECT_TRUE(head.body.empty());
}

TEST_F(HttpFileServerTest, PathsOutsideTheirFolderAndOtherMethodsAreRefused) {
    std::ofstream(dir.path() + "/secret.txt") << "not for the web";
    fs::create_symlink(dir.path() + "/secret.txt", dir.path() + "/data/update/link.txt");
    // Points back at the data folder, so "/update/up/snake-server.db" would reach the database if
    // links were followed freely.
    fs::create_symlink(dir.path() + "/data", dir.path() + "/data/update/up");
    fs::create_directories(dir.path() + "/data/update/sub");
    std::ofstream(dir.path() + "/data/update/sub/inner.txt") << "inner";
    // A relative target is resolved from the link's own folder, here data/update, so this one ends
    // at update/sub/inner.txt.
    fs::create_symlink("sub/inner.txt", dir.path() + "/data/update/inside.txt");

    struct Case {
        const char* path;
        long status;
    };
    const Case cases[] = {
        {"/update/../snake-server.db", 404},
        {"/update/%2e%2e/snake-server.db", 404},
        {"/update/sub/../../snake-server.db", 404},
        {"/update//etc/passwd", 404},
        {"/update/link.txt", 404},           // a symlink leading out of the folder
        {"/update/up/snake-server.db", 404}, // a symlinked folder leading out
        {"/update/sub", 404},                // a directory is no file
        {"/update/missing.zip", 404},
        {"/snake-server.db", 404},           // only the two folders are served
        {"/portrait/../update/res.zip", 404},
        {"/update/sub/inner.txt", 200},
        {"/update/inside.txt", 200},         // a symlink that stays inside is fine
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.path);
        const HttpReply r = fetch(port, k.path);
        // Tells a proper refusal from a connection that was simply dropped.
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.status, k.status);
        EXPECT_EQ(r.body.find("not for the web"), std::string::npos);
        // An SQLite database file begins with this word, so finding it would mean the database had
        // been sent.
        EXPECT_EQ(r.body.find("SQLite"), std::string::npos);
    }
    for (const char* method : {"POST", "PUT", "DELETE"}) {
        SCOPED_TRACE(method);
        EXPECT_EQ(fetch(port, "/update/res.zip", {}, method).status, 405);
    }
    EXPECT_EQ(fetch(port, "/update/" + std::string(20000, 'a')).status, 414) << "an overlong request line";
}

TEST_F(HttpFileServerTest, ManifestUrlsWithoutSchemeAreOnTheHttpSide) {
    // The server is already running, so the manifest has to be picked up after its start.
    std::ofstream(dir.path() + "/data/version.json")
        << R"({"apkver":1002,"apkurl":"http://elsewhere/p.apk","apksize":900,)"
           R"("resver":1004,"resurl":"update/res.zip","ressize":977})";
    TestClient c;
    ASSERT_TRUE(c.connect(server->lobbyPort()));
    // Returns a copy because the received message is local to the lambda. Without an answer it
    // gives an empty RspVersion, which lets the callers read fields without a null check.
    auto ask = [&](int apk, int res) {
        Snake::ReqVersion v;
        v.set_apkver(apk);
        v.set_resver(res);
        v.set_channel("test");
        v.set_platid(1);
        EXPECT_TRUE(c.send(Cmd::ReqVersion, v));
        Received r;
        EXPECT_TRUE(c.waitFor(Cmd::RspVersion, r));
        return r.as<Snake::RspVersion>() ? *r.as<Snake::RspVersion>() : Snake::RspVersion();
    };
    // Both versions are behind here, 1001 under 1002 and 1003 under 1004, and the apk's url is the
    // one given.
    EXPECT_EQ(ask(1001, 1003).url(), "http://elsewhere/p.apk") << "an absolute url is given as written";
    const Snake::RspVersion res = ask(1002, 1003);
    // The apk is now current, so just the resources are behind.
    EXPECT_EQ(res.result(), 2);
    ASSERT_EQ(res.url(), "http://127.0.0.1:" + std::to_string(port) + "/update/res.zip");
    EXPECT_TRUE(fetch(port, res.url()).body == archive);
}

TEST_F(HttpFileServerTest, GuestPortraitIsADrawnPictureAtItsUrl) {
    TestClient c;
    ASSERT_TRUE(c.connect(server->lobbyPort()));
    Received reply;
    ASSERT_TRUE(c.login(0, "0", reply));
    const Snake::Player player = reply.as<Snake::RspPresence>()->player();
    const std::string prefix = "http://127.0.0.1:" + std::to_string(port) + "/portrait/";
    ASSERT_EQ(player.portraiturl(), prefix + std::to_string(player.userid()) + ".png");

    const HttpReply picture = fetch(port, player.portraiturl());
    EXPECT_EQ(picture.status, 200);
    EXPECT_EQ(picture.header("content-type"), "image/png");
    EXPECT_EQ(pngSize(picture.body), std::make_pair(128u, 128u));

    // Asked for by id (the sport waiting room), the same picture comes as bytes; the protocol has no url.
    Snake::ReqPortrait req;
    req.add_userid(player.userid());
    req.add_createtime(0);
    ASSERT_TRUE(c.send(Cmd::ReqPortrait, req, player.userid()));
    Received answer;
    ASSERT_TRUE(c.waitFor(Cmd::RspPortrait, answer));
    const auto* rsp = answer.as<Snake::RspPortrait>();
    ASSERT_EQ(rsp->portrait_size(), 1);
    // Byte for byte the file fetched over HTTP, not merely a picture of the same size.
    EXPECT_TRUE(rsp->portrait(0).portrait() == picture.body);

    // Another guest gets a picture of its own colours.
    TestClient other;
    ASSERT_TRUE(other.connect(server->lobbyPort()));
    Received second;
    ASSERT_TRUE(other.login(0, "0", second));
    const HttpReply otherPicture = fetch(port, second.as<Snake::RspPresence>()->player().portraiturl());
    // Checked before the comparison below: an error page would differ from the first picture too.
    EXPECT_EQ(pngSize(otherPicture.body), std::make_pair(128u, 128u));
    EXPECT_FALSE(otherPicture.body == picture.body);
}

// Uses testOptions unchanged, without setting httpPort, and expects the HTTP side to stay off. A
// guest still logs in normally, gets an empty portrait url, and no portrait folder appears on
// disk.
TEST(HttpFileServerOffTest, NoHttpPortNoPortraitUrl) {
    TempDir dir;
    InProcessServer server(testOptions(dir.path()));
    ASSERT_TRUE(server.started());
    EXPECT_EQ(server.httpPort(), 0);
    TestClient c;
    ASSERT_TRUE(c.connect(server.lobbyPort()));
    Received reply;
    ASSERT_TRUE(c.login(0, "0", reply));
    EXPECT_EQ(reply.as<Snake::RspPresence>()->player().portraiturl(), "");
    EXPECT_FALSE(fs::exists(dir.path() + "/data/portrait"));
}

// Runs the built program as a separate process, so the port has to be learnt from what the program
// reports rather than from an object in memory.
TEST(HttpFileServerProgramTest, PortsLineNamesTheHttpPortAndItServes) {
    TempDir dir;
    fs::create_directories(dir.path() + "/data/update");
    std::ofstream(dir.path() + "/data/update/a.bin", std::ios::binary) << "0123456789";
    ServerProcess server({"--lobby-port", "0", "--room-port", "0", "--http-port", "0", "--bind", "127.0.0.1",
                          "--data-dir", dir.path() + "/data", "--log-level", "error"});
    ASSERT_TRUE(server.started());
    ASSERT_NE(server.httpPort(), 0);
    // Skips the four bytes 0 to 3 of the ten, leaving six.
    const HttpReply part = fetch(server.httpPort(), "/update/a.bin", "4-");
    EXPECT_EQ(part.status, 206);
    EXPECT_EQ(part.body, "456789");
    EXPECT_EQ(server.signalAndWait(SIGTERM), 0);
}

}  // namespace

// The updater against real peers: archives made by the stock zip tool, served (and cut off, and resumed)
// by a stock nginx with byte ranges; the start screen's label and bar show what it does.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "../UI/LobbyFixture.h"
#include "DesktopPlatform.h"
#include "NginxServer.h"
#include "UI/UI_Button.h"
#include "UI/UI_MainMenu.h"
#include "UI/UI_Start.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/io/KeyValueStore.h"
#include "engine/render/Label.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"
#include "msg_snakesgame.pb.h"
#include "net/SocketNetworkSchedule.h"
#include "platform/CommStr.h"
#include "update/PaxAssetsManager.h"
#include "update/UpdataLayer.h"

namespace {

namespace fs = std::filesystem;
using lobbytest::all;
using lobbytest::text;
using testsupport::NginxServer;

// The generator starts from a given seed and mt19937's sequence is fixed by the standard, so a
// case gets the same bytes on each run. Random bytes hardly compress, so a zipped body keeps about
// its size and a download of it lasts long enough to be cut.
std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xff);
    return bytes;
}

// Missing parent folders are made first, because an ofstream does not create them. The stream is a
// temporary, so the file is flushed and closed when the statement ends, before zip or the server
// can read it. An existing file is replaced.
void writeFile(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string, so comparing against known, non-empty
// content also proves that the file is there.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The stock zip tool, run in `tree` on `entries` (-y keeps links as links).
void zipTree(const std::string& tree, const std::string& archive, const std::string& entries) {
    // Both paths stand in single quotes and must not contain one. `entries` stays unquoted so that
    // the shell splits it into several names, as in "main extra bulk.bin".
    const std::string command = "cd '" + tree + "' && zip -q -r -y '" + archive + "' " + entries;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Rounds up to whole KiB, the unit of the version answer's size field: 1000000 bytes give (1000000
// + 1023) / 1024 = 977, and a single byte gives 1.
int kib(const std::string& path) { return static_cast<int>((fs::file_size(path) + 1023) / 1024); }

// What the manager reports, for the cases that drive it without a screen.
struct RecordingDelegate : PaxAssetsManagerDelegateProtocol {
    // Running totals in bytes, in order of arrival. The first one tells whether a resumed transfer
    // counted what was already on disk.
    std::vector<int> progress;
    std::vector<int> errors;
    int successes = 0;
    int uncompressed = 0;
    void onError(ErrorCode code) override { errors.push_back(code); }
    void onProgress(int bytes) override { progress.push_back(bytes); }
    void onSuccess() override { ++successes; }
    void onUnCompress() override { ++uncompressed; }
};

// The cases mostly share one path: fill `tree`, zip it into `served`, the root the web server
// works from, open a start screen with an updater layer, pass a version answer straight to
// rspVersion, then run frames until the outcome shows in the label, the log or the files. Harness,
// lobby and `manager` come from the base fixture.
class UpdaterTest : public lobbytest::LobbyTest {
protected:
    void SetUp() override {
        LobbyTest::SetUp();
        // The start screen's own connect goes nowhere: these cases hand the version answer in themselves.
        SnakeManager::setServerEndpoint(kLoopback, refused.port());
        // A restart request is counted here instead of ending the test program. The callback holds
        // `this`, so TearDown has to uninstall the platform before the fixture goes.
        desktop::DesktopPlatform::install([this] { ++restarts; });
        site = served.path();
    }
    void TearDown() override {
        desktop::DesktopPlatform::uninstall();
        manager->setEffect(-1);  // the login answers set it; the manager outlives the test
        LobbyTest::TearDown();
    }

    // A start screen on its loading screen with an updater that has not had its answer yet.
    UpdataLayer* startWithUpdater() {
        // Replaces the running scene and points `start` at the new screen, so a second call plays
        // the part of the next program start. The screen is the scene's first child. The layer
        // belongs to the screen's tree, and the returned pointer is good only while the layer
        // stays there.
        engine::Scene* scene = UI_Start::createScene();
        harness->runScene(scene);
        start = dynamic_cast<UI_Start*>(scene->getChildren()[0]);
        start->progressBar();
        UpdataLayer* layer = UpdataLayer::create();
        start->addChild(layer);
        return layer;
    }
    // The size is in KiB, not bytes. The resource version is fixed at 1004, the number the resume
    // case later looks for in the key-value store.
    static Snake::RspVersion answer(int result, const std::string& url, int sizeKiB) {
        Snake::RspVersion rsp;
        rsp.set_result(result);
        rsp.set_url(url);
        rsp.set_size(sizeKiB);
        rsp.set_resver(1004);
        return rsp;
    }
    // Frames with real time between them for the worker; bounded.
    bool stepUntil(const std::function<bool()>& done, double seconds = 20.0) {
        // The condition is tested before the deadline, so one that already holds returns true
        // without a frame, and one met by the last frame still counts. The sleep gives the worker
        // thread real time, and the step then runs a frame on this thread. On timeout the result
        // is false and the caller's assertion reports it.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            harness->step();
        }
        return true;
    }
    bool workerDone() {
        // Without a manager the condition stays false and the wait runs to its full limit, so ask
        // this only after a case has made one.
        return stepUntil([] {
            PaxAssetsManager* manager = PaxAssetsManager::getInstance();
            return manager && !manager->isRunning();
        });
    }
    std::string resourceDir() const {
        // The folder is named after the package version. The closing slash is part of the result:
        // callers append file names directly, and the search path is compared with it included.
        return harness->writablePath() + std::to_string(desktop::DesktopPlatform::kPackageVersion) + "/";
    }
    // Reads the current `start`, which must be set first. A screen without a label gives an empty
    // string.
    std::string labelText() const { return start->getLabel() ? start->getLabel()->getString() : std::string(); }

    nettest::LoopbackServer refused{nettest::LoopbackServer::kRefuseConnections};
    testsupport::TempDir served{"snake-site"};
    testsupport::TempDir tree{"snake-tree"};
    std::string site;
    // Owned by the scene, not by the fixture; it changes with each new start screen.
    UI_Start* start = nullptr;
    int restarts = 0;
};

TEST_F(UpdaterTest, ACutDownloadIsResumedByTheNextStartAndItsTreeIsSearchedFirst) {
    // A replacement background (a picture of another size), a directory entry, and bulk that takes a while.
    fs::create_directories(tree.file("main"));
    // The logo is stored under the background's name on purpose. Its size, 760 by 300, later
    // proves that the picture loaded came from the update.
    fs::copy_file(testsupport::EngineHarness::resourcesPath() + "/start/logo.png", tree.file("main/background.png"));
    fs::create_directories(tree.file("extra"));
    // Three MiB of incompressible data keep the archive well above the 300000 bytes awaited before
    // the server is killed, so the cut falls in the middle of the transfer.
    writeFile(tree.file("bulk.bin"), randomBytes(3 * 1024 * 1024, 7));
    zipTree(tree.path(), served.file("res.zip"), "main extra bulk.bin");
    const int size = kib(served.file("res.zip"));
    const std::string partial = resourceDir() + UpdataLayer::kZipFileName;

    {
        NginxServer slow(site, 256 * 1024);
        ASSERT_TRUE(slow.start());
        UpdataLayer* layer = startWithUpdater();
        Snake::RspVersion rsp = answer(UpdataLayer::kNewResources, slow.url("res.zip"), size);
        layer->rspVersion(UpdataLayer::kRspVersionCommand, &rsp);
        EXPECT_EQ(labelText(), text(155));
        // Waiting for more than 300000 bytes on disk makes sure there is a part to resume when the
        // connection breaks.
        ASSERT_TRUE(stepUntil([&] { return fs::exists(partial) && fs::file_size(partial) > 300000; }));
        slow.kill();
        // Code 2 is also what a missing file on the server gives in the failure table below; the
        // label shows text 151 followed by the code.
        ASSERT_TRUE(stepUntil([&] { return harness->logContains("onError errorCode =2"); }));
        EXPECT_EQ(labelText(), text(151) + "2");
        EXPECT_EQ(all<UpdataLayer>(start).size(), 1u) << "an error leaves the layer on the start screen";
    }
    ASSERT_TRUE(fs::exists(partial)) << "a failed transfer keeps its part";
    EXPECT_EQ(engine::KeyValueStore::getInstance()->getIntegerForKey(UpdataLayer::kResVersionKey, 0), 0)
        << "the new version is not this client's before the update is in place, so the next start asks again";
    // Measured before the second start, because that transfer extends the file and the finished
    // update deletes it.
    const uintmax_t kept = fs::file_size(partial);
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, fs::file_size(served.file("res.zip")));

    // The next start: a new screen, a new layer, a new server on another port.
    harness->clearLog();
    NginxServer fast(site);
    ASSERT_TRUE(fast.start());
    // From here `start` is the new screen, so the label and layer checks below no longer see the
    // failed one.
    UpdataLayer* layer = startWithUpdater();
    Snake::RspVersion rsp = answer(UpdataLayer::kNewResources, fast.url("res.zip"), size);
    layer->rspVersion(UpdataLayer::kRspVersionCommand, &rsp);
    // On success the layer removes itself from the start screen, which is the sign of completion
    // here. `layer` must not be used after this point.
    ASSERT_TRUE(stepUntil([&] { return all<UpdataLayer>(start).empty(); })) << labelText();
    ASSERT_EQ(fast.accessLog().size(), 1u);
    // The log line holds path, status, requested range and bytes sent. With 400000 bytes kept of
    // 3000000 it would read "bytes=400000- 2600000". A single line also shows that the archive was
    // not fetched from the start.
    EXPECT_EQ(fast.accessLog()[0], "/res.zip 206 bytes=" + std::to_string(kept) + "- " +
                                       std::to_string(fs::file_size(served.file("res.zip")) - kept));
    EXPECT_TRUE(harness->logContains("end uncompressing"));
    EXPECT_EQ(labelText(), text(154));
    // The version is stored after unpacking; the check after the cut download still found the
    // default 0.
    EXPECT_EQ(engine::KeyValueStore::getInstance()->getIntegerForKey(UpdataLayer::kResVersionKey, 0), 1004);
    EXPECT_FALSE(fs::exists(partial)) << "the archive goes once it is unpacked";
    EXPECT_TRUE(fs::is_directory(resourceDir() + "extra"));
    EXPECT_EQ(readFile(resourceDir() + "bulk.bin"), readFile(tree.file("bulk.bin")));

    // The game now loads the updated picture before the built-in one.
    auto* files = engine::FileUtils::getInstance();
    // The update's folder must come first, since the built-in resources hold a file of the same
    // relative name and the first match wins.
    EXPECT_EQ(files->getSearchPaths().front(), resourceDir());
    EXPECT_EQ(files->fullPathForFilename("main/background.png"), resourceDir() + "main/background.png");
    engine::Sprite* background = engine::Sprite::create("main/background.png");
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->getContentSize(), engine::Size(760, 300));
    harness->advance(1.6f);
    EXPECT_EQ(start->getTickCount(), UI_Start::kFinalTicks) << "the final run follows the update";
}

TEST_F(UpdaterTest, AnUpdateTheLobbyAnnouncesIsFetchedAndThenTheGuestReachesTheMenu) {
    // The entry is number, colon, text and semicolon; number 1 is looked up again below to show
    // that the table was reloaded.
    writeFile(tree.file("setting.ini"), "1:Settings (updated);\r\n");
    zipTree(tree.path(), served.file("res.zip"), "setting.ini");
    NginxServer server(site);
    ASSERT_TRUE(server.start());
    // Overrides the refusing port from SetUp, because this case needs the real exchange with the
    // lobby.
    SnakeManager::setServerEndpoint(kLoopback, lobby.port());
    // Ties the socket work to the scheduler, so the frames run by stepUntil also move the
    // connection along.
    scheduleSocketNetworkUpdate(harness->director()->getScheduler());
    engine::Scene* scene = UI_Start::createScene();
    harness->runScene(scene);
    start = dynamic_cast<UI_Start*>(scene->getChildren()[0]);
    harness->advance(4.1f);
    const int peer = lobby.acceptOne();
    ASSERT_GE(peer, 0);
    nettest::ReceivedFrame frame;
    // The one-millisecond wait keeps frames running between polls, and readFrame is reached only
    // once data is there. Blocking on the socket would stop the very client that has to send the
    // frame.
    ASSERT_TRUE(stepUntil([&] { return waitReadable(peer, 0.001) && nettest::readFrame(peer, frame); }));
    ASSERT_EQ(frame.header.cmdId, SnakeManager::CmdReqVersion);
    Snake::RspVersion rsp = answer(UpdataLayer::kNewResources, server.url("res.zip"), 1);
    ASSERT_TRUE(nettest::sendFrame(peer, UpdataLayer::kRspVersionCommand, rsp));
    // The next frame is expected only after the download and unpacking, so this wait covers the
    // whole update.
    ASSERT_TRUE(stepUntil([&] { return waitReadable(peer, 0.001) && nettest::readFrame(peer, frame); }))
        << labelText();
    EXPECT_EQ(frame.header.cmdId, SnakeManager::CmdReqPresence) << "the login follows the update";
    EXPECT_EQ(CommStr::getCommStr()->getStr(1, CommStr::kSettingTable), "Settings (updated)")
        << "the texts are read again from the update";
    Snake::RspPresence welcome;
    welcome.mutable_player()->set_userid(55);
    welcome.mutable_player()->set_accounttype(0);
    ASSERT_TRUE(nettest::sendFrame(peer, UI_Start::kRspPresenceCommand, welcome));
    ASSERT_TRUE(stepUntil([&] { return harness->runningScene()->getTag() == UI_MainMenu::kMenuSceneTag; }));
    EXPECT_EQ(manager->getUserId(), 55);
}

TEST_F(UpdaterTest, AResumedTransferAsksForTheRestAndCountsFromTheBytesAlreadyThere) {
    // 300000 of 1000000 bytes on disk: the request names the range and progress starts at 30%.
    const std::string body = randomBytes(1000000, 3);
    writeFile(served.file("big.zip"), body);
    NginxServer server(site);
    ASSERT_TRUE(server.start());
    const std::string dir = harness->writablePath() + "res";
    // The part on disk is a true prefix of the served body, as a cut transfer would leave it.
    writeFile(dir + "/test.zip", body.substr(0, 300000));
    RecordingDelegate delegate;
    {
        // This local manager hides the fixture's member of the same name. Its scope ends before
        // the results are checked, so it is destroyed while the delegate is still alive.
        PaxAssetsManager manager(server.url("big.zip"), dir, &delegate);
        manager.setZipFileName("test.zip");
        manager.setTotalSize(977);  // KiB: 1000000 bytes rounded up
        manager.setSoTypeName(".so");
        manager.update();
        // Both conditions are needed: the worker must have stopped and its error must have reached
        // the delegate.
        ASSERT_TRUE(stepUntil([&] { return !manager.isRunning() && !delegate.errors.empty(); }));
    }
    ASSERT_EQ(server.accessLog().size(), 1u);
    // 1000000 - 300000 = 700000 bytes are sent for the open-ended range.
    EXPECT_EQ(server.accessLog()[0], "/big.zip 206 bytes=300000- 700000");
    ASSERT_FALSE(delegate.progress.empty());
    EXPECT_EQ(delegate.progress.front(), 300000);
    EXPECT_EQ(delegate.progress.back(), 1000000);
    std::vector<engine::LogLine> lines = harness->logLines();
    auto first = std::find_if(lines.begin(), lines.end(),
                              [](const engine::LogLine& l) { return l.text.find("downloading...") != std::string::npos; });
    ASSERT_NE(first, lines.end());
    // 977 KiB are 1000448 bytes, so 300000 bytes come to 29.99 percent, which has to appear as 30.
    EXPECT_NE(first->text.find("downloading... 30%"), std::string::npos) << first->text;
    // The random body is no archive: reported once, and the file goes so the next start fetches it anew.
    EXPECT_EQ(delegate.errors, std::vector<int>{PaxAssetsManagerDelegateProtocol::kNotZip});
    EXPECT_FALSE(fs::exists(dir + "/test.zip"));
}

TEST_F(UpdaterTest, TheLabelShowsThePercentOfTheSizeInKiB) {
    // 300 of 1000 KiB on disk.
    const std::string body = randomBytes(1000 * 1024, 5);
    writeFile(served.file("res.zip"), body);
    // 300 * 1024 = 307200 of 1024000 bytes is exactly 30 percent. Taking the announced 1000 for
    // bytes would put the first figure far above 100.
    writeFile(resourceDir() + UpdataLayer::kZipFileName, body.substr(0, 300 * 1024));
    NginxServer server(site, 2 * 1024 * 1024);
    ASSERT_TRUE(server.start());
    UpdataLayer* layer = startWithUpdater();
    Snake::RspVersion rsp = answer(UpdataLayer::kNewResources, server.url("res.zip"), 1000);
    layer->rspVersion(UpdataLayer::kRspVersionCommand, &rsp);
    std::vector<std::string> shown;
    // The condition also records: before each frame it notes the label if it changed. The last
    // text alone would not do, as the error replaces the progress and unpacking texts.
    ASSERT_TRUE(stepUntil([&] {
        if (shown.empty() || shown.back() != labelText()) shown.push_back(labelText());
        return harness->logContains("onError errorCode =4");
    }));
    // rfind with position 0 tests for a prefix, so this finds the first label that starts with the
    // progress text, whatever its percentage.
    auto firstProgress = std::find_if(shown.begin(), shown.end(),
                                      [](const std::string& s) { return s.rfind(text(149), 0) == 0; });
    ASSERT_NE(firstProgress, shown.end());
    EXPECT_EQ(*firstProgress, text(149) + "30%");
    EXPECT_NE(std::find(shown.begin(), shown.end(), text(149) + "100%"), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), text(150)), shown.end()) << "unpacking is announced";
    // The random body is no archive, so the run ends with code 4 after unpacking was announced.
    EXPECT_EQ(labelText(), text(151) + "4");
    // Checked after the error: the failure changes the label but must not draw the bar back.
    EXPECT_FLOAT_EQ(start->getFill()->getContentSize().width, 500.f);
}

TEST_F(UpdaterTest, EntriesThatWouldLeaveTheTreeAreSkippedAndDirectoriesAreMade) {
    fs::create_directories(tree.file("inner/data"));
    writeFile(tree.file("inner/data/a.txt"), "kept");
    // Lies one level above inner/, the folder zip runs in, so its entry name begins with "../".
    writeFile(tree.file("escape.txt"), "outside");
    fs::create_symlink("/etc", tree.file("inner/link"));
    // Run from inner/: "../escape.txt" is stored as it is written, the link as a link.
    zipTree(tree.path() + "/inner", served.file("res.zip"), "data link ../escape.txt");
    fs::create_directories(resourceDir() + "data");  // an existing directory is no error
    NginxServer server(site);
    ASSERT_TRUE(server.start());
    UpdataLayer* layer = startWithUpdater();
    Snake::RspVersion rsp = answer(UpdataLayer::kNewResources, server.url("res.zip"), kib(served.file("res.zip")));
    layer->rspVersion(UpdataLayer::kRspVersionCommand, &rsp);
    ASSERT_TRUE(stepUntil([&] { return all<UpdataLayer>(start).empty(); })) << labelText();
    EXPECT_EQ(readFile(resourceDir() + "data/a.txt"), "kept");
    // "../escape.txt" taken from the resource folder would land in its parent, the writable path,
    // so that is where to look.
    EXPECT_FALSE(fs::exists(harness->writablePath() + "escape.txt"));
    // symlink_status looks at the link itself. A plain exists would follow it and answer for its
    // target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(resourceDir() + "link"))) << "no link into the rest of the disk";
    // Two entries are skipped, the link and "../escape.txt"; the rest of the archive is still
    // unpacked and the update completes.
    EXPECT_EQ(harness->logCount("skipping the archive entry"), 2u);
    EXPECT_EQ(restarts, 0);
}

TEST_F(UpdaterTest, UnsafeEntryNames) {
    // A ".." between separators is enough to refuse a name, even "a/..", which would not leave the
    // tree. Backslashes count as separators and a leading one as absolute. Dots within a longer
    // part, as in "a..b" or "...", are ordinary characters.
    const std::pair<const char*, bool> cases[] = {
        {"/etc/passwd", true}, {"..", true},         {"../x", true},     {"a/../../x", true},
        {"a/..", true},        {"..\\x", true},      {"\\x", true},      {"a/b.txt", false},
        {"a..b/c", false},     {"data/", false},     {"...", false},     {"a/.../b", false},
    };
    for (const auto& [name, unsafe] : cases) EXPECT_EQ(PaxAssetsManager::isUnsafeEntryName(name), unsafe) << name;
}

TEST_F(UpdaterTest, ANativeLibraryInTheArchiveEndsInARestartInsteadOfTheLogin) {
    // Three letters of content are enough, as the case needs just an entry with a library's name
    // and not a loadable library.
    writeFile(tree.file("lib/libgame.so"), "ELF");
    zipTree(tree.path(), served.file("res.zip"), "lib");
    NginxServer server(site);
    ASSERT_TRUE(server.start());
    UpdataLayer* layer = startWithUpdater();
    Snake::RspVersion rsp = answer(UpdataLayer::kNewResources, server.url("res.zip"), 1);
    layer->rspVersion(UpdataLayer::kRspVersionCommand, &rsp);
    ASSERT_TRUE(stepUntil([&] { return restarts > 0; }));
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(labelText(), text(153));
    // Two seconds exceed the 1.6 in which the resume case completes its final run, so a tick count
    // of 0 means that the run never began.
    harness->advance(2.f);
    EXPECT_EQ(start->getTickCount(), 0) << "no final run, no login";
}

TEST_F(UpdaterTest, FailuresShowTheirCodeAndAnswersWithoutAnArchiveStartNothing) {
    writeFile(served.file("notes.zip"), "this is text, not an archive");
    NginxServer server(site);
    ASSERT_TRUE(server.start());
    // Results are given as plain numbers so that one without a meaning, 3, fits the table.
    // `manager` is separate from the label because text 155 is expected both with and without one.
    struct Case {
        const char* name;
        int result;
        std::string url;
        std::string label;  // what the screen shows in the end
        bool manager;       // whether a manager was made
    } cases[] = {
        {"missing file", 2, server.url("missing.zip"), text(151) + "2", true},
        {"not an archive", 2, server.url("notes.zip"), text(151) + "4", true},
        {"neither zip nor apk", 2, server.url("notes.txt"), text(155), true},
        {"unknown result", 3, server.url("notes.zip"), text(155), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        harness->clearLog();
        UpdataLayer* layer = startWithUpdater();
        Snake::RspVersion rsp = answer(c.result, c.url, 1);
        layer->rspVersion(UpdataLayer::kRspVersionCommand, &rsp);
        // Checked right after the answer, before any frame, so the manager has to be made within
        // rspVersion. The last case expects none, which also requires that the previous screen
        // took its manager with it.
        EXPECT_EQ(PaxAssetsManager::getInstance() != nullptr, c.manager);
        if (c.manager) {
            EXPECT_TRUE(workerDone());
        }
        // A few more frames let a report from the finished worker reach the label.
        harness->step(3);
        EXPECT_EQ(labelText(), c.label);
        EXPECT_EQ(all<UpdataLayer>(start).size(), 1u) << "the layer stays";
        EXPECT_FALSE(fs::exists(resourceDir() + UpdataLayer::kZipFileName)) << "nothing half-done is kept";
    }
    // missing.zip and notes.zip each cost one request; the .txt address and the unknown result
    // cost none.
    EXPECT_EQ(server.accessLog().size(), 2u) << "only the two archive addresses were asked for";
}

TEST_F(UpdaterTest, APackageIsDownloadedAndInstalledOverTheDesktopPackage) {
    const std::string package = randomBytes(40000, 9);
    writeFile(served.file("snake-1002.apk"), package);
    NginxServer server(site);
    ASSERT_TRUE(server.start());
    UpdataLayer* layer = startWithUpdater();
    // 40000 bytes round up to 40 KiB, as kib would give.
    Snake::RspVersion rsp = answer(UpdataLayer::kNewPackage, server.url("snake-1002.apk"), 40);
    layer->rspVersion(UpdataLayer::kRspVersionCommand, &rsp);
    const std::string downloaded = desktop::DesktopPlatform::storageRoot() + UpdataLayer::kPackageFolder + "/" +
                                   UpdataLayer::kApkFileName;
    EXPECT_EQ(layer->getDownloadDir(), desktop::DesktopPlatform::storageRoot() + UpdataLayer::kPackageFolder);
    // The restart comes after the installation, so both package files can be compared as soon as
    // it is counted.
    ASSERT_TRUE(stepUntil([&] { return restarts > 0; }));
    EXPECT_EQ(readFile(downloaded), package);
    const std::string installed = harness->writablePath() + desktop::DesktopPlatform::kInstalledPackageFile;
    EXPECT_EQ(readFile(installed), package) << "the desktop's package file is replaced";
    EXPECT_EQ(desktop::DesktopPlatform::packagePath(), installed);

    // A package already downloaded is handed to the installer at once by the next start, with no
    // transfer; installed already, it does not restart the program again.
    restarts = 0;
    // Taken before the next start, so that an unchanged count proves the package was not fetched
    // again.
    const size_t requests = server.accessLog().size();
    UpdataLayer* again = startWithUpdater();
    // No frames run between this call and the checks, so the existing package must be found and
    // handed over within the call itself.
    again->rspVersion(UpdataLayer::kRspVersionCommand, &rsp);
    EXPECT_TRUE(harness->logContains("find apk has already downloaded"));
    EXPECT_TRUE(harness->logContains("is installed already"));
    EXPECT_EQ(restarts, 0);
    EXPECT_EQ(server.accessLog().size(), requests);
    // A different package downloaded under the same name is installed and restarts.
    writeFile(downloaded, package + "v2");
    // Only the downloaded file has changed while the installed one is still the old package; that
    // difference is what brings the restart back.
    UpdataLayer* newer = startWithUpdater();
    newer->rspVersion(UpdataLayer::kRspVersionCommand, &rsp);
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(readFile(installed), package + "v2");

    // Once up to date, the downloaded package goes.
    UpdataLayer* current = startWithUpdater();
    Snake::RspVersion upToDate = answer(UpdataLayer::kUpToDate, "", 0);
    // The cleanup also happens within the call, as the file is checked without running a frame.
    current->rspVersion(UpdataLayer::kRspVersionCommand, &upToDate);
    EXPECT_FALSE(fs::exists(downloaded));
}

TEST_F(UpdaterTest, ThePortraitOfTheLoginAnswerIsFetchedFromAWebServerAndCached) {
    const std::string picture = readFile(testsupport::EngineHarness::resourcesPath() + "/account/5.png");
    writeFile(served.file("portraits/321.png"), picture);
    NginxServer server(site);
    ASSERT_TRUE(server.start());
    // Called for its start screen alone; the updater layer gets no answer and stays idle.
    startWithUpdater();
    Snake::RspPresence login;
    login.mutable_player()->set_userid(321);
    login.mutable_player()->set_accounttype(0);
    login.mutable_player()->set_portraiturl(server.url("portraits/321.png"));
    start->onRspPresenceGame(UI_Start::kRspPresenceCommand, &login);
    const std::string cached = harness->writablePath() + UI_Button::kAvatarFile;
    // The size is awaited as well as the file, since a file can exist before all its bytes are
    // written.
    ASSERT_TRUE(stepUntil([&] { return fs::exists(cached) && fs::file_size(cached) == picture.size(); }));
    EXPECT_EQ(readFile(cached), picture);
    ASSERT_EQ(server.accessLog().size(), 1u);
    // The dash stands where a range would be: the portrait is fetched whole, with status 200, in a
    // single request.
    EXPECT_EQ(server.accessLog()[0], "/portraits/321.png 200 - " + std::to_string(picture.size()));
}

TEST_F(UpdaterTest, TheDesktopInstallsOnlyPackagesFromItsOwnDirectories) {
    testsupport::TempDir elsewhere{"snake-elsewhere"};
    writeFile(elsewhere.file("evil.apk"), "x");
    // The file exists, so the refusal is due to its folder. The next check turns this round: a
    // permitted folder, but no file.
    EXPECT_FALSE(desktop::DesktopPlatform::installPackage(elsewhere.file("evil.apk")));
    EXPECT_FALSE(desktop::DesktopPlatform::installPackage(harness->writablePath() + "missing.apk"));
    fs::create_symlink(elsewhere.file("evil.apk"), harness->writablePath() + "link.apk");
    // The link itself lies in a permitted folder but leads outside, so the place it resolves to
    // must decide, not the path as written.
    EXPECT_FALSE(desktop::DesktopPlatform::installPackage(harness->writablePath() + "link.apk"));
    EXPECT_EQ(restarts, 0);
    // A refusal must also leave no trace: nothing is copied to the place of the installed package.
    EXPECT_FALSE(fs::exists(harness->writablePath() + desktop::DesktopPlatform::kInstalledPackageFile));
}

}  // namespace

// Login as the lobby server reads it: the visitor id, the channel, the parent id from the installation
// package, the external login id and the credential; and the desktop's protected credential storage that
// keeps the credential out of the log, the summary and the key-value store.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "ClientManagerTestSupport.h"
#include "DesktopPlatform.h"
#include "engine/bridge/Bridge.h"
#include "engine/io/KeyValueStore.h"
#include "msg_snakesgame.pb.h"
#include "net/AccountCredential.h"
#include "platform/PhoneUtils.h"

namespace {

using namespace nettest;
namespace fs = std::filesystem;

// A distinctive value, so that finding it in a log line or in a stored file can only mean that the
// credential was written there.
constexpr const char* kSecret = "s3cr3t-credential-value";

// A zip archive holding the given entries, written with the library the game reads it with.
void writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    // The assertions return from this helper and not from the calling test, which goes on with
    // whatever archive was written so far.
    zipFile archive = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, bytes] : entries) {
        zip_fileinfo info{};
        ASSERT_EQ(zipOpenNewFileInZip(archive, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                      Z_DEFAULT_COMPRESSION),
                  ZIP_OK);
        // The length comes from the string's size, so entry bytes that include zeros are written
        // in full.
        ASSERT_EQ(zipWriteInFileInZip(archive, bytes.data(), static_cast<unsigned>(bytes.size())), ZIP_OK);
        zipCloseFileInZip(archive);
    }
    // Closing writes the archive's central directory; until then the file on disk cannot be read
    // as a zip.
    zipClose(archive, nullptr);
}

class LoginTest : public ClientManagerTest {
protected:
    // The base runs first because it creates the harness and registers a channel answer of its
    // own. Installing the desktop platform replaces that answer, so the fake has to be registered
    // again after the install.
    void SetUp() override {
        ClientManagerTest::SetUp();
        desktop::DesktopPlatform::install([] {});
        // An empty package path means that there is no package to read a parent id from. Tests
        // that need one set their own path, and TearDown clears it again because the setting is
        // static.
        desktop::DesktopPlatform::setPackagePath("");
        // The desktop answers the channel itself; the bench's fake stands in for a phone's answer.
        engine::Bridge::getInstance()->registerStaticMethod(
            PhoneUtils::kDeviceHelperClass, "getChannel", PhoneUtils::kStringResult,
            [](const engine::BridgeArgs&) { return engine::BridgeValue(std::string(kChannel)); });
    }
    void TearDown() override {
        desktop::DesktopPlatform::setPackagePath("");
        // One test uninstalls the platform itself, so this can be the second uninstall in a row.
        desktop::DesktopPlatform::uninstall();
        ClientManagerTest::TearDown();
    }

    std::string writable() const { return harness->writablePath(); }
    // Asks the platform for the path under the name that AccountCredential uses, so the tests look
    // at the very file that store writes.
    std::string credentialFile() const { return desktop::DesktopPlatform::credentialPath(AccountCredential::kName); }

    // Logs in over a fresh lobby connection and returns the request as the server read it.
    Snake::ReqPresence login(const std::string& login3rdUid, ReceivedFrame* frame = nullptr) {
        // Drops the connection and state of an earlier login, which lets a test call this several
        // times in a loop.
        manager->resetSession();
        const int peer = connectLobby();
        manager->requestPresenceGame(login3rdUid);
        ReceivedFrame received;
        Snake::ReqPresence request;
        EXPECT_TRUE(nextMessage(peer, received, request));
        // Command id 0 is the presence request; a different id here would mean that another
        // request went out ahead of the login.
        EXPECT_EQ(received.header.cmdId, 0);
        if (frame) *frame = received;
        return request;
    }

    // No captured line shows the credential.
    void expectSecretNeverLogged() {
        // Looks at the lines captured since the last clearLog, so a test that clears the log
        // checks just what came after it.
        for (const engine::LogLine& line : harness->logLines()) {
            EXPECT_EQ(line.text.find(kSecret), std::string::npos) << line.text;
        }
    }
};

TEST_F(LoginTest, AFirstLoginSendsOnlyWhatIsKnown) {
    ReceivedFrame frame;
    const Snake::ReqPresence request = login("", &frame);
    // SetUp leaves the user id at -1. With no visitorID stored the login turns it into 0, both in
    // the message and in the frame header.
    EXPECT_EQ(request.userid(), 0) << "no visitorID stored";
    EXPECT_EQ(frame.header.userId, 0) << "the manager's user id is the visitor id from here on";
    EXPECT_EQ(request.action(), Snake::ReqPresence::ACT_GAME_IN);
    EXPECT_EQ(request.channel(), kChannel);
    EXPECT_FALSE(request.has_parentid()) << "no package, no parent id";
    EXPECT_FALSE(request.has_login3rduid()) << "an empty external login id is not sent";
    // Without a stored credential the field is still sent, with the text "0", unlike the external
    // login id, which is left out when empty.
    EXPECT_EQ(request.password(), "0") << "no credential yet";
    EXPECT_TRUE(manager->isReloginSet());
    EXPECT_TRUE(harness->logContains(std::string("channel,") + kChannel));
}

TEST_F(LoginTest, AReturningPlayerSendsVisitorIdParentIdExternalIdAndCredential) {
    // The visitor id and the credential must be in place before the login, since the request is
    // filled from both.
    engine::KeyValueStore::getInstance()->setIntegerForKey("visitorID", 1234);
    ASSERT_TRUE(AccountCredential::store(kSecret));
    const std::string package = writable() + "game.apk";
    // The string needs its explicit length of 5, and the entry stands second in the archive, so it
    // has to be found by name and not by position.
    writeZip(package, {{"classes.dex", "code"}, {"vellparentuid.dat", std::string("\x04\x03\x02\x01\xff", 5)}});
    desktop::DesktopPlatform::setPackagePath(package);

    ReceivedFrame frame;
    const Snake::ReqPresence request = login("ext-7", &frame);
    EXPECT_EQ(request.userid(), 1234);
    EXPECT_EQ(frame.header.userId, 1234);
    EXPECT_EQ(manager->getUserId(), 1234);
    ASSERT_TRUE(request.has_parentid());
    // The bytes 04 03 02 01 read lowest first give 0x01020304, which is 16909060 in the log line.
    // The fifth byte, 0xff, must not change the result.
    EXPECT_EQ(request.parentid(), 0x01020304) << "the first four bytes, little-endian";
    EXPECT_TRUE(harness->logContains("rrrrr," + std::to_string(0x01020304)));
    EXPECT_EQ(request.login3rduid(), "ext-7");
    EXPECT_EQ(request.password(), kSecret);
    expectSecretNeverLogged();
}

TEST_F(LoginTest, APackageWithoutAUsableParentIdLeavesTheFieldUnset) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* logText;  // null: no line expected
    };
    const Case cases[] = {
        {"not a zip archive", [](const std::string& p) { std::ofstream(p) << "not an archive"; },
         "is not a readable zip archive"},
        {"missing file", [](const std::string&) {}, "is not a readable zip archive"},
        {"entry shorter than four bytes",
         [](const std::string& p) { writeZip(p, {{"vellparentuid.dat", "abc"}}); }, "fewer than 4 bytes"},
        {"no such entry", [](const std::string& p) { writeZip(p, {{"other.dat", "abcdef"}}); }, nullptr},
    };
    // Numbers the package files so that each case gets its own path. The missing file case depends
    // on this: under a shared name it would find the file of the case before.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string package = writable() + "package" + std::to_string(n++) + ".apk";
        c.make(package);
        desktop::DesktopPlatform::setPackagePath(package);
        // The cases share one harness, so a line logged by an earlier case could otherwise satisfy
        // the text check of this one.
        harness->clearLog();
        const Snake::ReqPresence request = login("");
        EXPECT_FALSE(request.has_parentid());
        // This is the start of the line logged when a parent id was read, as in the test above; it
        // must not appear when none was usable.
        EXPECT_FALSE(harness->logContains("rrrrr"));
        if (c.logText) {
            EXPECT_TRUE(harness->logContains(c.logText));
        }
    }
}

// ---- The credential storage -----------------------------------------------------------------------------

TEST_F(LoginTest, TheCredentialFileIsPrivateAndReplacedWhole) {
    // The second store runs over an existing file, so the checks below cover replacing a
    // credential and not just creating one.
    ASSERT_TRUE(AccountCredential::store("first"));
    ASSERT_TRUE(AccountCredential::store(kSecret));
    struct stat file {}, folder {};
    ASSERT_EQ(::stat(credentialFile().c_str(), &file), 0);
    ASSERT_EQ(::stat(fs::path(credentialFile()).parent_path().c_str(), &folder), 0);
    // The mask removes the file type bits from the mode. What remains is read and write for the
    // owner alone on the file, and full access for the owner alone on the folder.
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(fs::path(credentialFile()).parent_path().filename(), desktop::DesktopPlatform::kCredentialFolder);
    EXPECT_EQ(AccountCredential::load(), kSecret);
    // Nothing but the credential itself is left in the folder: no half-written copy.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(credentialFile()).parent_path())) {
        (void)entry;
        ++files;
    }
    // A temporary file left over from either of the two stores would raise the count above 1.
    EXPECT_EQ(files, 1);
    EXPECT_FALSE(engine::KeyValueStore::getInstance()->hasKey("password"));
    // The key-value store's file does not hold it either.
    std::ifstream store(engine::KeyValueStore::getInstance()->getFilePath());
    std::string stored((std::istreambuf_iterator<char>(store)), std::istreambuf_iterator<char>());
    EXPECT_EQ(stored.find(kSecret), std::string::npos);
    expectSecretNeverLogged();
}

TEST_F(LoginTest, AFolderLeftOpenIsMadePrivateAgain) {
    // Creates the folder ahead of the store and opens it with an explicit mode, so the test does
    // not depend on the umask. A store that set the mode only on creation would leave it at 0755.
    fs::create_directories(fs::path(credentialFile()).parent_path());
    ::chmod(fs::path(credentialFile()).parent_path().c_str(), 0755);
    ASSERT_TRUE(AccountCredential::store(kSecret));
    struct stat folder {};
    ASSERT_EQ(::stat(fs::path(credentialFile()).parent_path().c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
}

TEST_F(LoginTest, AnOldKeyValueCredentialMovesIntoTheFileOnce) {
    engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
    store->setStringForKey("password", kSecret);
    // The login is what triggers the move: it loads the credential, finds no file yet, takes the
    // old entry, writes it to the file and removes the entry.
    const Snake::ReqPresence request = login("");
    EXPECT_EQ(request.password(), kSecret);
    EXPECT_FALSE(store->hasKey("password")) << "moved out of the key-value store";
    // Reads the file through the platform directly. A load through AccountCredential could not
    // tell the file from the old key-value entry.
    EXPECT_EQ(desktop::DesktopPlatform::readCredential(AccountCredential::kName).value_or(""), kSecret);

    // With a file in place the store's entry is not read any more, and a clear-text leftover goes.
    store->setStringForKey("password", "stale");
    // The file wins over the entry: the result is the stored credential and not "stale".
    EXPECT_EQ(AccountCredential::load(), kSecret);
    EXPECT_FALSE(store->hasKey("password")) << "no clear-text copy stays beside the protected one";
    expectSecretNeverLogged();
}

TEST_F(LoginTest, WithoutProtectedStorageTheOldEntryIsReadButNotLost) {
    // With the platform gone no protected storage can take the value, so the move cannot be
    // completed and the entry has to stay.
    desktop::DesktopPlatform::uninstall();
    engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
    store->setStringForKey("password", kSecret);
    EXPECT_EQ(AccountCredential::load(), kSecret);
    EXPECT_TRUE(store->hasKey("password")) << "kept where it was, since nothing else could take it";
    // A new credential is refused with false when there is no protected storage to hold it.
    EXPECT_FALSE(AccountCredential::store("new"));
    expectSecretNeverLogged();
}

TEST_F(LoginTest, AStorageThatCannotBeWrittenRefusesWithoutShowingTheValue) {
    // A plain file where the private folder belongs.
    std::ofstream(writable() + desktop::DesktopPlatform::kCredentialFolder) << "in the way";
    harness->clearLog();
    // The folder cannot be created because a file has its name, so the store fails and has to say
    // so by its return value.
    EXPECT_FALSE(AccountCredential::store(kSecret));
    // The failure must leave some line in the log; the last check makes sure that such a line does
    // not quote the credential.
    EXPECT_FALSE(harness->logLines().empty());
    EXPECT_EQ(AccountCredential::load(), "");
    expectSecretNeverLogged();
}

TEST_F(LoginTest, CredentialNamesCannotLeaveTheFolder) {
    // Covers the empty name, the parent folder, two names with a path separator and one with a
    // space. credentialPath answers each with an empty path, and write and read refuse the same
    // names.
    for (const char* name : {"", "..", "../escape", "a/b", "pass word"}) {
        EXPECT_EQ(desktop::DesktopPlatform::credentialPath(name), "") << name;
        EXPECT_FALSE(desktop::DesktopPlatform::writeCredential(name, "x")) << name;
        EXPECT_FALSE(desktop::DesktopPlatform::readCredential(name).has_value()) << name;
    }
    // Taken from inside the credential folder, "../escape" would land directly under the writable
    // path, so that is where a file would show up.
    EXPECT_FALSE(fs::exists(writable() + "escape"));
}

}  // namespace

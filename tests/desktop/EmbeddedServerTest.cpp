// The game server the game starts for itself: its ports, its stop, its end when the game dies without
// stopping it, and a refusal that leaves no child behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "EmbeddedServer.h"
#include "EngineHarness.h"

namespace {

using desktop::EmbeddedServer;

std::string serverProgram() { return std::string(SNAKE_BINARY_DIR) + "/server/snake-server"; }

// Gone means no process, or one that only waits to be reaped.
bool processGone(pid_t pid) {
    if (::kill(pid, 0) != 0) return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidField, name, state;
    stat >> pidField >> name >> state;
    return state == "Z" || state == "X";
}

bool goneWithin(pid_t pid, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (processGone(pid)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return processGone(pid);
}

class EmbeddedServerTest : public testsupport::EngineTest {
protected:
    // Two levels that do not exist yet, as on a first run with a fresh --data-dir.
    std::string dataDir() const { return harness->writablePath() + "first-run/server"; }
};

TEST_F(EmbeddedServerTest, StartsOnLoopbackWithItsPortsAndStops) {
    if (::access(serverProgram().c_str(), X_OK) != 0) GTEST_SKIP() << "no server in this build";
    EmbeddedServer server;
    std::string error;
    ASSERT_TRUE(server.start(serverProgram(), dataDir(), error)) << error;
    EXPECT_GT(server.lobbyPort(), 0);
    EXPECT_GT(server.roomPort(), 0);
    EXPECT_NE(server.lobbyPort(), server.roomPort());
    EXPECT_TRUE(EmbeddedServer::isAnswering(EmbeddedServer::kLoopback, server.lobbyPort(), 1000));
    EXPECT_TRUE(EmbeddedServer::isAnswering(EmbeddedServer::kLoopback, server.roomPort(), 1000));
    // Its HTTP side, where the share page lives.
    ASSERT_GT(server.httpPort(), 0);
    EXPECT_TRUE(EmbeddedServer::isAnswering(EmbeddedServer::kLoopback, server.httpPort(), 1000));
    const pid_t pid = server.pid();
    server.stop();
    EXPECT_FALSE(server.isRunning());
    EXPECT_TRUE(processGone(pid));
    EXPECT_FALSE(EmbeddedServer::isAnswering(EmbeddedServer::kLoopback, 1, 200));
    // Its accounts and its log stay in the data folder for the next run.
    std::ifstream log(dataDir() + "/" + EmbeddedServer::kLogFile);
    EXPECT_TRUE(log.good());
}

TEST_F(EmbeddedServerTest, EndsWhenTheGameDiesWithoutStoppingIt) {
    if (::access(serverProgram().c_str(), X_OK) != 0) GTEST_SKIP() << "no server in this build";
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t game = ::fork();
    ASSERT_GE(game, 0);
    if (game == 0) {
        // The "game": starts its server, says which process it is, and waits to be killed.
        ::close(report[0]);
        EmbeddedServer server;
        std::string error;
        pid_t pid = server.start(serverProgram(), dataDir(), error) ? server.pid() : -1;
        if (::write(report[1], &pid, sizeof pid) != sizeof pid) ::_exit(2);
        for (;;) ::pause();
    }
    ::close(report[1]);
    pid_t serverPid = -1;
    ASSERT_EQ(::read(report[0], &serverPid, sizeof serverPid), static_cast<ssize_t>(sizeof serverPid));
    ::close(report[0]);
    ASSERT_GT(serverPid, 0);
    EXPECT_FALSE(processGone(serverPid));
    ::kill(game, SIGKILL);
    ::waitpid(game, nullptr, 0);
    EXPECT_TRUE(goneWithin(serverPid, 5.0)) << "the server outlived the game";
}

TEST_F(EmbeddedServerTest, AProgramThatIsMissingOrPrintsNoPortsIsRefusedAndLeavesNoChild) {
    EmbeddedServer server;
    std::string error;
    EXPECT_FALSE(server.start(dataDir() + "/no-such-program", dataDir(), error));
    EXPECT_NE(error.find("no server program"), std::string::npos) << error;
    EXPECT_FALSE(server.isRunning());
    // A program that ends at once without a ports line.
    error.clear();
    EXPECT_FALSE(server.start("/bin/false", dataDir(), error));
    EXPECT_NE(error.find("no ports"), std::string::npos) << error;
    EXPECT_FALSE(server.isRunning());
}

}  // namespace

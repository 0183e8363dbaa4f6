// `snake` with no match option opens on the start screen and, against a lobby that answers, goes through
// the version check and the guest login to the main menu; the summary names the screen and the user id.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <rapidjson/document.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "TempDir.h"
#include "msg_snakesgame.pb.h"
#include "net/codec/FrameHeader.h"
#include "net/codec/FrameWriter.h"

namespace {

// The id the lobby hands out at login, which the program's summary has to report back.
constexpr int kGuestId = 321;
// Milliseconds that one poll waits, and so how long an idle serving thread can take to notice
// _stop.
constexpr int kPollMs = 50;

// A lobby on loopback that answers the version check with "up to date" and any login with a guest account.
class FakeLobby {
public:
    // The port is left at 0 for bind, so the system picks a free one and getsockname reads it
    // back. If a step fails, _port stays 0, which the test checks before it runs the program.
    FakeLobby() {
        _listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(_listen, 4) == 0 &&
            ::getsockname(_listen, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            _port = ntohs(address.sin_port);
        // Started last, when the socket is already set up for the loop to poll.
        _thread = std::thread([this] { serve(); });
    }
    ~FakeLobby() {
        _stop = true;
        // The thread polls _listen until it sees _stop, so it has to end before the socket is
        // closed.
        _thread.join();
        ::close(_listen);
    }
    int port() const { return _port; }
    std::vector<int> commands() const { return _commands; }

private:
    static bool readable(int fd) {
        pollfd p{fd, POLLIN, 0};
        // A timeout and an error both give false. A peer that hung up gives true, and the read
        // that follows then returns 0, which is how serve() learns of it.
        return ::poll(&p, 1, kPollMs) > 0;
    }
    static void send(int fd, uint16_t cmd, const google::protobuf::MessageLite& msg) {
        std::string frame;
        FrameWriter::write(cmd, -1, msg, frame);
        (void)!::write(fd, frame.data(), frame.size());
    }
    // Serves one client at a time: while a peer is connected, further connections wait in the
    // listen queue, and the next is accepted only after a read reports the end of the current one.
    void serve() {
        int peer = -1;
        std::string buffer;
        while (!_stop) {
            if (peer < 0) {
                if (readable(_listen)) peer = ::accept(_listen, nullptr, nullptr);
                // Also taken after a timeout or a failed accept, when peer is still -1 and _stop
                // has to be looked at again.
                continue;
            }
            if (!readable(peer)) continue;
            char chunk[4096];
            const ssize_t n = ::read(peer, chunk, sizeof chunk);
            if (n <= 0) {
                ::close(peer);
                peer = -1;
                continue;
            }
            buffer.append(chunk, static_cast<size_t>(n));
            // TCP keeps no message borders, so one read may bring several frames or part of one.
            // With 60 bytes of a 100-byte frame in the buffer nothing is taken out, and the next
            // read appends the rest.
            while (buffer.size() >= static_cast<size_t>(FrameHeader::kSize)) {
                const FrameHeader header = FrameHeader::read(buffer.data());
                if (!FrameHeader::isValidLength(header.length) || buffer.size() < static_cast<size_t>(header.length))
                    break;
                // The length counts the header as well as the body, so this leaves the buffer at
                // the next header. The body goes unread, since the replies depend on the command
                // id alone.
                buffer.erase(0, static_cast<size_t>(header.length));
                // Recorded whether or not a reply follows, so the list shows the order in which
                // the program sent its commands.
                _commands.push_back(header.cmdId);
                // Each reply carries the id after its request's: 41 is answered with 42, and 0
                // with 1.
                if (header.cmdId == 41) {
                    Snake::RspVersion answer;
                    answer.set_result(0);
                    answer.set_resver(1003);
                    send(peer, 42, answer);
                } else if (header.cmdId == 0) {
                    Snake::RspPresence answer;
                    Snake::Player* player = answer.mutable_player();
                    player->set_userid(kGuestId);
                    player->set_nickname("Guest321");
                    player->set_money(120);
                    player->set_accounttype(0);
                    player->set_curskin(2);
                    send(peer, 1, answer);
                }
            }
        }
        // The loop can stop with a client still connected, and that socket belongs to this thread.
        if (peer >= 0) ::close(peer);
    }

    int _listen = -1;
    int _port = 0;
    std::atomic<bool> _stop{false};
    std::vector<int> _commands;  // read by the test only after the program has ended
    std::thread _thread;
};

// Runs the program to its end and returns what it printed. The single quotes keep an argument with
// spaces in one piece, so an argument must not contain a single quote itself.
std::string runSnake(const std::vector<std::string>& args) {
    std::string command = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + std::string(SNAKE_BINARY_DIR) + "/desktop/snake";
    for (const std::string& a : args) command += " '" + a + "'";
    // Log lines on the error stream are dropped, so they cannot mix with the summary that the
    // tests parse as JSON.
    command += " 2>/dev/null";
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    // The empty string returned here does not parse as JSON, so the calling test fails at its
    // parse check.
    if (!pipe) return out;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
    ::pclose(pipe);
    return out;
}

TEST(StartupProgramTest, AGuestLoginAgainstALoopbackLobbyEndsOnTheMainMenu) {
    testsupport::TempDir scratch("snake-startup");
    FakeLobby lobby;
    ASSERT_GT(lobby.port(), 0);
    const std::string shot = scratch.file("menu.png");
    // 4 s of logo and warning, the final run of 1.5 s, then the login's round trip.
    const std::string out = runSnake({"--headless", "--frames", "1500", "--server", "127.0.0.1:" + std::to_string(lobby.port()),
                                      "--data-dir", scratch.file("data"), "--screenshot", shot});
    rapidjson::Document summary;
    summary.Parse(out.c_str());
    ASSERT_FALSE(summary.HasParseError()) << out;
    EXPECT_STREQ(summary["screen"].GetString(), "UI_MainMenu");
    EXPECT_EQ(summary["user_id"].GetInt(), kGuestId);
    EXPECT_EQ(summary["scene_tag"].GetInt(), 1);
    EXPECT_TRUE(std::filesystem::exists(shot));
    const std::vector<int> commands = lobby.commands();
    // A minimum and not an exact count, as other commands may follow the login; it also guards the
    // two indexed reads below.
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ(commands[0], 41) << "the version check comes first";
    EXPECT_EQ(commands[1], 0) << "then the login";
}

TEST(StartupProgramTest, WithoutAServerTheStartScreenStaysAndNobodyIsLoggedIn) {
    testsupport::TempDir scratch("snake-startup");
    // A port that is bound but never listened on refuses every connect.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
    // The socket stays open until the run is over, so that no other process can take the port and
    // start listening on it.
    const std::string out = runSnake({"--no-render", "--frames", "400", "--server",
                                      "127.0.0.1:" + std::to_string(ntohs(address.sin_port)), "--data-dir",
                                      scratch.file("data")});
    ::close(fd);
    rapidjson::Document summary;
    summary.Parse(out.c_str());
    ASSERT_FALSE(summary.HasParseError()) << out;
    EXPECT_STREQ(summary["screen"].GetString(), "UI_Start");
    // -1 is the user id while nobody is logged in.
    EXPECT_EQ(summary["user_id"].GetInt(), -1);
}

TEST(StartupProgramTest, PlaySkipsTheStartScreen) {
    testsupport::TempDir scratch("snake-startup");
    // No --server is given, as a single-player match needs no login. Thirty frames, against 1500
    // for the login run, leave no time for a start screen first.
    const std::string out = runSnake({"--no-render", "--frames", "30", "--play", "single-endless", "--data-dir",
                                      scratch.file("data")});
    rapidjson::Document summary;
    summary.Parse(out.c_str());
    ASSERT_FALSE(summary.HasParseError()) << out;
    EXPECT_STREQ(summary["screen"].GetString(), "SinglePlayScene");
    // Making one side a std::string compares the text; two char pointers would be compared by
    // address.
    EXPECT_EQ(summary["mode"].GetString(), std::string("single-endless"));
}

}  // namespace

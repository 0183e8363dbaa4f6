/*
 * Runs a game server for tests either on a thread of the test process or as a child process.
 * InProcessServer starts the server while constructing and then runs it on _thread, where
 * onIoThread hands it work. ServerProcess forks, reads the ports from the child's first output
 * line and keeps the pid until signalAndWait has reaped it. Both end their server on destruction.
 */
#include "ServerFixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <future>

#include "msg_snakesgame.pb.h"

namespace servertest {

ServerOptions testOptions(const std::string& dataDir) {
    ServerOptions o;
    o.lobbyPort = 0;
    o.roomPort = 0;
    o.bind = "127.0.0.1";
    o.host = "127.0.0.1";
    o.dataDir = dataDir + "/data";
    o.logLevel = Log::kError;
    o.roomFill = 0;
    return o;
}

InProcessServer::InProcessServer(const ServerOptions& options) : _server(std::make_unique<GameServer>(options)) {
    Log::setLevel(options.logLevel);
    std::string error;
    _started = _server->start(error);
    // No thread is created after a failed start, so stop() then finds nothing to join.
    if (!_started) {
        ADD_FAILURE() << "server did not start: " << error;
        return;
    }
    _thread = std::thread([this] { _server->run(); });
}

InProcessServer::~InProcessServer() { stop(); }

void InProcessServer::stop() {
    // Not joinable after an earlier stop, so the destructor may follow an explicit call.
    if (_thread.joinable()) {
        _server->stop();
        _thread.join();
    }
}

void InProcessServer::onIoThread(const std::function<void(GameServer&)>& fn) {
    std::promise<void> done;
    // Capturing by reference works because the caller waits until fn has run. Call this from
    // another thread while the server is running: on the io thread it would wait for work queued
    // behind itself.
    asio::post(_server->io(), [&] {
        fn(*_server);
        done.set_value();
    });
    done.get_future().wait();
}

std::string ServerProcess::programPath() { return std::string(SNAKE_BINARY_DIR) + "/server/snake-server"; }

ServerProcess::ServerProcess(const std::vector<std::string>& args, const std::string& logPath,
                             const std::vector<std::string>& launcher) {
    int out[2];
    if (pipe(out) != 0) return;
    _pid = fork();
    if (_pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        if (!logPath.empty()) {
            const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
            if (log >= 0) dup2(log, STDERR_FILENO);
        }
        ::close(out[0]);
        ::close(out[1]);
        // The launcher comes first so that it can wrap the server: launcher {a, b} with args
        // {--role, lobby} runs a b, then the program path, then --role lobby.
        std::vector<std::string> all = launcher;
        all.push_back(programPath());
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only if execvp fails. _exit skips the exit handlers and stream buffers copied
        // from the test process.
        _exit(127);
    }
    ::close(out[1]);
    // The first line is the ports line; the rest of standard output is not read.
    FILE* in = fdopen(out[0], "r");
    char line[256] = {0};
    // Blocks until the child prints a line or its output closes. The parent's own write end had to
    // be closed first, or a child that died silently would never cause end of file.
    if (in && fgets(line, sizeof line, in)) {
        // Only the ports of the process's role are there: {"lobby_port":N}, {"room_port":M} or both.
        auto port = [&](const char* key) -> uint16_t {
            // The key comes without its closing quote, which the format matches: in
            // {"lobby_port":4001} the text after the key is ":4001}, giving 4001. An absent key
            // gives 0.
            const char* at = std::strstr(line, key);
            unsigned value = 0;
            return at && std::sscanf(at + std::strlen(key), "\":%u", &value) == 1 ? static_cast<uint16_t>(value) : 0;
        };
        _lobbyPort = port("\"lobby_port");
        _roomPort = port("\"room_port");
        _httpPort = port("\"http_port");
    }
    if (in) fclose(in);
}

ServerProcess::~ServerProcess() {
    if (_pid > 0) signalAndWait(SIGKILL);
}

int ServerProcess::signalAndWait(int signal) {
    if (_pid <= 0) return -1;
    kill(_pid, signal);
    int status = 0;
    waitpid(_pid, &status, 0);
    // Once reaped, the pid may be reused by the system, so it is forgotten; a second call or the
    // destructor then signals nothing.
    _pid = -1;
    return status;
}

long ServerProcess::residentKiB() const {
    std::ifstream in("/proc/" + std::to_string(_pid) + "/status");
    std::string key;
    while (in >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            in >> kib;
            return kib;
        }
        // Drops the rest of the line so that the next word read is a label again.
        std::getline(in, key);
    }
    return -1;
}

bool loginGuest(TestClient& lobby, Guest& out) {
    Received reply;
    if (!lobby.login(0, "0", reply)) return false;
    const auto* rsp = reply.as<Snake::RspPresence>();
    out.userId = rsp->player().userid();
    out.password = rsp->password();
    return out.userId > 0 && !out.password.empty();
}

}  // namespace servertest

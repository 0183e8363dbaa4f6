/*
 * Runs the game server as a child process and learns its ports from one line of JSON that the
 * child prints into a pipe. start() forks and executes the program, reads that line against a
 * deadline and stores the process id and ports in the object; stop() signals the child, waits for
 * it and reaps it. A new start() first stops the former child, so one object owns at most one
 * process. Finding the program and probing a port are static helpers that leave this state alone.
 */
#include "EmbeddedServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <rapidjson/document.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

namespace desktop {
namespace {

constexpr int kPollStepMs = 50;
constexpr int kMaxLineBytes = 4096;
constexpr int kClosedFdsLimit = 4096;

bool isExecutable(const std::string& path) { return !path.empty() && ::access(path.c_str(), X_OK) == 0; }

std::string ownDirectory() {
    char buffer[4096];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return std::string();
    // readlink writes no terminating zero, so the length it returned marks the end of the path.
    std::string path(buffer, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

int64_t steadyMs() {
    using namespace std::chrono;
    // The steady clock does not jump when the system time is changed, which keeps the start and
    // stop deadlines true.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool readPort(const rapidjson::Document& doc, const char* key, int& out) {
    if (!doc.HasMember(key) || !doc[key].IsInt()) return false;
    // Written before the range check, so a value such as 70000 is left in out although the result
    // is false; callers must reset it on failure.
    out = doc[key].GetInt();
    return out > 0 && out < 65536;
}

}  // namespace

EmbeddedServer::~EmbeddedServer() { stop(); }

std::string EmbeddedServer::findProgram() {
    const std::string own = ownDirectory();
    if (!own.empty()) {
        for (const std::string& candidate : {own + "/" + kProgramName, own + "/../server/" + kProgramName})
            if (isExecutable(candidate)) return candidate;
    }
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    size_t start = 0;
    // The bound includes dirs.size() so that the last entry, which no colon follows, still ends
    // the loop by moving start past the end. With "/usr/bin::/bin" the empty middle entry is
    // skipped.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (!dir.empty() && isExecutable(dir + "/" + kProgramName)) return dir + "/" + kProgramName;
        start = end + 1;
    }
    return std::string();
}

bool EmbeddedServer::isAnswering(const std::string& host, int port, int timeoutMs) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    // Only a numeric IPv4 address passes; a host name such as "localhost" is not resolved and
    // gives false.
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) return false;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool answered = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        answered = true;
    } else if (errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, timeoutMs) == 1) {
            int error = 0;
            socklen_t length = sizeof error;
            // A socket also becomes ready when the connection fails, so the pending socket error
            // tells a finished connection from a refused one.
            answered = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        }
    }
    ::close(fd);
    return answered;
}

bool EmbeddedServer::start(const std::string& program, const std::string& dataDir, std::string& error,
                           const std::vector<std::string>& extraArgs) {
    stop();
    if (!isExecutable(program)) {
        error = "no server program at " + program;
        return false;
    }
    // The game's data directory itself may not exist yet on a first run.
    std::error_code made;
    std::filesystem::create_directories(dataDir, made);
    ::chmod(dataDir.c_str(), 0700);
    const std::string logPath = dataDir + "/" + kLogFile;
    // The HTTP side too, so that guests' portraits and update files are served on the local machine.
    std::vector<std::string> args = {program,  "--lobby-port", "0",       "--room-port", "0",         "--http-port",
                                     "0",      "--bind",       kLoopback, "--host",      kLoopback,   "--data-dir",
                                     dataDir};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    // These pointers borrow the strings in args, which must not change until execv. The array is
    // built before the fork so that the child need not allocate memory.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);

    int out[2];
    // Close-on-exec keeps both pipe ends out of executed programs; the copy that dup2 puts on the
    // child's standard output does not carry the flag and survives execv.
    if (::pipe2(out, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    // Taken before the fork, because the child compares it with getppid() to notice that the game
    // has already gone.
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        error = std::string("fork: ") + std::strerror(errno);
        ::close(out[0]);
        ::close(out[1]);
        return false;
    }
    if (child == 0) {
        // The server must not outlive the game: the kernel signals it when the parent goes, and a parent
        // already gone before that request took effect is caught by the check after it.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) ::_exit(1);
        ::dup2(out[1], STDOUT_FILENO);
        int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (log >= 0) ::dup2(log, STDERR_FILENO);
        int devNull = ::open("/dev/null", O_RDONLY);
        if (devNull >= 0) ::dup2(devNull, STDIN_FILENO);
        // Drops descriptors inherited from the game, the originals of the copies made above among
        // them; 0 to 2 stay for the server.
        for (int fd = 3; fd < kClosedFdsLimit; ++fd) ::close(fd);
        ::signal(SIGPIPE, SIG_DFL);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    // Set before the wait for the ports, so that the failure paths below can end the child through
    // stop().
    _pid = child;

    // {"lobby_port":N,"room_port":M} on one line once both ports listen.
    std::string line;
    const int64_t deadline = steadyMs() + kStartTimeoutMs;
    bool complete = false;
    // The size is checked before each read of up to 512 bytes, so output without a newline ends
    // the wait soon after 4096 bytes instead of growing until the deadline.
    while (!complete && steadyMs() < deadline && line.size() < static_cast<size_t>(kMaxLineBytes)) {
        pollfd p{out[0], POLLIN, 0};
        int ready = ::poll(&p, 1, kPollStepMs);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        char buffer[512];
        ssize_t n = ::read(out[0], buffer, sizeof buffer);
        // This is also how a failed execv shows: the child exits, the pipe reaches its end and
        // start() fails without waiting out the timeout.
        if (n <= 0) break;  // the server ended or closed its output
        line.append(buffer, static_cast<size_t>(n));
        complete = line.find('\n') != std::string::npos;
    }
    // Anything it prints later goes nowhere.
    ::close(out[0]);
    if (!complete) {
        error = "the server printed no ports within " + std::to_string(kStartTimeoutMs) + " ms (see " + logPath + ")";
        stop();
        return false;
    }
    // Cuts off the newline and whatever arrived after it in the same read, leaving just the JSON
    // text to parse.
    line.resize(line.find('\n'));
    rapidjson::Document doc;
    doc.Parse(line.c_str(), line.size());
    if (doc.HasParseError() || !doc.IsObject() || !readPort(doc, "lobby_port", _lobbyPort) ||
        !readPort(doc, "room_port", _roomPort)) {
        error = "the server's ports line is not understood: " + line;
        stop();
        return false;
    }
    // The HTTP port is there when the server serves HTTP; the share page lives on it.
    if (!readPort(doc, "http_port", _httpPort)) _httpPort = 0;
    return true;
}

void EmbeddedServer::stop() {
    if (_pid <= 0) return;
    ::kill(_pid, SIGTERM);
    const int64_t deadline = steadyMs() + kStopTimeoutMs;
    bool ended = false;
    while (!ended && steadyMs() < deadline) {
        pid_t done = ::waitpid(_pid, nullptr, WNOHANG);
        // ECHILD means there is no such child left to wait for, so it counts as ended and no
        // SIGKILL follows.
        if (done == _pid || (done < 0 && errno == ECHILD)) {
            ended = true;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    if (!ended) {
        ::kill(_pid, SIGKILL);
        ::waitpid(_pid, nullptr, 0);
    }
    // Makes a second stop() return at once, as when the destructor follows an explicit stop, and
    // keeps a later signal from reaching an unrelated process that was given the same id.
    _pid = -1;
    _lobbyPort = _roomPort = 0;
}

}  // namespace desktop

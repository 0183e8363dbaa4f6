/*
 * Runs redis-server as a child, directly or through a launcher command, and takes its log as the
 * sign that it is ready. Reading the log works even when the server listens inside a network
 * namespace that this process cannot connect to. A port, once chosen, is kept, so stop() and
 * start() lead to the same address. stop() and the destructor kill and reap the child held in
 * _pid.
 */
#include "RedisServer.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>

#include "LoopbackPort.h"

namespace testsupport {
namespace {
constexpr std::chrono::seconds kStartLimit{10};
constexpr const char* kReadyLine = "Ready to accept connections";
}  // namespace

RedisServer::RedisServer(std::vector<std::string> launcher, std::string bindAddress, int port)
    : _launcher(std::move(launcher)), _bind(std::move(bindAddress)), _port(port) {}

RedisServer::~RedisServer() { stop(); }

std::string RedisServer::log() const {
    std::ifstream in(_dir.file("redis.log"));
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool RedisServer::start() {
    if (::access(kProgram, X_OK) != 0) {
        ADD_FAILURE() << kProgram << " is missing: ./run installs redis-server";
        return false;
    }
    if (_port == 0) _port = freeLoopbackPort();
    // A start after a stop (the same port again) waits for its own ready line, not the last run's.
    ::unlink(_dir.file("redis.log").c_str());
    std::vector<std::string> args = _launcher;
    args.insert(args.end(), {kProgram, "--port", std::to_string(_port), "--bind", _bind, "--dir", _dir.path(),
                             "--logfile", _dir.file("redis.log"), "--save", "", "--appendonly", "no",
                             "--daemonize", "no"});
    // Off the loopback (a test host's address) it would refuse clients without a password.
    if (_bind != "127.0.0.1") args.insert(args.end(), {"--protected-mode", "no"});
    // _pid is the server's only if the launcher execs its program, as `ip netns exec` does. A
    // launcher that forked instead would take the SIGKILL of stop() and leave redis-server
    // running.
    _pid = ::fork();
    if (_pid == 0) {
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    const auto end = std::chrono::steady_clock::now() + kStartLimit;
    // log() gives "" until the file exists, so a slow start only means more rounds.
    while (log().find(kReadyLine) == std::string::npos) {
        int status = 0;
        if (::waitpid(_pid, &status, WNOHANG) == _pid || std::chrono::steady_clock::now() > end) {
            ADD_FAILURE() << "redis-server did not start: " << log();
            stop();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void RedisServer::stop() {
    // Without a child _pid is -1, which kill() would take as every process it may signal.
    if (_pid <= 0) return;
    ::kill(_pid, SIGKILL);
    // Waiting reaps the child, and its port is no longer held when a new start() binds it.
    int status = 0;
    ::waitpid(_pid, &status, 0);
    _pid = -1;
}

}  // namespace testsupport

/*
 * Runs nginx as one foreground child, so that the pid from fork() is the server itself. start()
 * writes a configuration into the temporary directory, executes nginx on it and polls the port
 * until a connection succeeds; kill() and the destructor end the process and reap it. They share
 * _pid, which is -1 while no child is held. url() leads to the server only after start() has
 * chosen the port.
 */
#include "NginxServer.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "LoopbackPort.h"

namespace testsupport {
namespace {

constexpr double kStartSeconds = 10.0;

}  // namespace

NginxServer::NginxServer(const std::string& root, long bytesPerSecond) : _root(root), _rate(bytesPerSecond) {}

NginxServer::~NginxServer() { kill(); }

std::string NginxServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(_port) + "/" + path;
}

bool NginxServer::start() {
    if (::access(kProgram, X_OK) != 0) {
        ADD_FAILURE() << kProgram << " is missing: ./run installs nginx-light";
        return false;
    }
    // Each start picks a port afresh, so a URL taken before a second start() may no longer lead
    // here.
    _port = freeLoopbackPort();
    const std::string dir = _dir.path();
    std::ofstream conf(dir + "/nginx.conf");
    conf << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
         << "pid " << dir << "/nginx.pid;\nerror_log " << dir << "/error.log;\n"
         << "events { worker_connections 64; }\n"
         << "http {\n"
         << "  log_format ranges '$uri $status $http_range $body_bytes_sent';\n"
         << "  access_log " << dir << "/access.log ranges;\n"
         << "  client_body_temp_path " << dir << "/body;\n  proxy_temp_path " << dir << "/proxy;\n"
         << "  fastcgi_temp_path " << dir << "/fastcgi;\n  uwsgi_temp_path " << dir << "/uwsgi;\n"
         << "  scgi_temp_path " << dir << "/scgi;\n"
         << "  types { application/zip zip; }\n"
         << "  server {\n    listen 127.0.0.1:" << _port << ";\n    root " << _root << ";\n";
    // nginx applies limit_rate to each response by itself: at 1000, a 5000-byte file takes about
    // five seconds.
    if (_rate > 0) conf << "    limit_rate " << _rate << ";\n";
    conf << "  }\n}\n";
    // Closed before the fork, so that the buffered text is in the file when nginx reads it.
    conf.close();
    _pid = ::fork();
    if (_pid == 0) {
        const std::string prefix = dir + "/";
        const std::string config = dir + "/nginx.conf";
        ::execl(kProgram, kProgram, "-p", prefix.c_str(), "-c", config.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(kStartSeconds * 1000));
    while (!loopbackAccepts(_port)) {
        int status = 0;
        // With WNOHANG, waitpid returns 0 while the child runs and its pid once it has ended, so a
        // refused configuration is reported at once and not after ten seconds.
        if (::waitpid(_pid, &status, WNOHANG) == _pid || std::chrono::steady_clock::now() > end) {
            std::ifstream log(dir + "/error.log");
            std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
            ADD_FAILURE() << "nginx did not start: " << text;
            _pid = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void NginxServer::kill() {
    // kill(-1, ...) would signal every process the user may signal, so no child means no call; a
    // second kill() returns here too.
    if (_pid <= 0) return;
    ::kill(_pid, SIGKILL);
    int status = 0;
    ::waitpid(_pid, &status, 0);
    _pid = -1;
}

std::vector<std::string> NginxServer::accessLog() const {
    // nginx writes a request's line when the request ends, so a transfer still under way is not in
    // the result. A log that does not exist yet gives an empty list.
    std::ifstream log(_dir.path() + "/access.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines;
}

}  // namespace testsupport

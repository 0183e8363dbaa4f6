// A stock HTTP server with byte ranges for the updater's downloads: Debian's nginx, run as the current user
// in one process (no daemon, no workers) on a free loopback port, with its configuration, pid file, logs and
// temporary paths in a directory of its own. The access log records each request's Range header.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "TempDir.h"

namespace testsupport {

class NginxServer {
public:
    static constexpr const char* kProgram = "/usr/sbin/nginx";

    // Serves the files under root; with bytesPerSecond > 0 every response is sent at that rate.
    explicit NginxServer(const std::string& root, long bytesPerSecond = 0);
    // Stops the server if it still runs.
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    // Starts it and waits until it accepts connections; false (with a test failure) when it does not.
    bool start();
    // Kills it at once (SIGKILL), cutting every transfer in the middle, and reaps it.
    void kill();
    bool running() const { return _pid > 0; }
    int port() const { return _port; }
    std::string url(const std::string& path) const;
    // One line per request: "<uri> <status> <Range header or -> <body bytes>".
    std::vector<std::string> accessLog() const;

private:
    std::string _root;
    long _rate;
    TempDir _dir{"snake-nginx"};
    int _port = 0;
    pid_t _pid = -1;
};

}  // namespace testsupport

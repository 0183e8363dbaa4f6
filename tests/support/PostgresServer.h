// A throw-away PostgreSQL cluster for the tests: Debian's initdb into a temporary directory, then postgres
// on a free loopback port with its unix socket in that directory, password logins only, no disk flushes
// (nothing here must outlive the process). When the tests run as root, the cluster runs as "nobody" (the
// server refuses to run as root) and its directory is handed to that user. The server is told to quit if
// the test program dies, and everything is removed when the object goes.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "TempDir.h"

namespace testsupport {

class PostgresServer {
public:
    static constexpr const char* kUser = "snake";

    // On 127.0.0.1, at a port free when start() runs.
    PostgresServer();
    // Run through launcher (say {"ip", "netns", "exec", NAME}) and listening on listenAddress:port, which
    // takes password logins from the hosts of its subnet.
    PostgresServer(std::vector<std::string> launcher, std::string listenAddress, int port);
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // Makes the cluster and starts it, waiting until it answers; false (with a test failure naming the
    // reason and the server's log) when it does not.
    bool start();
    // A fast shutdown (open connections are ended), then the same cluster started again on its port.
    bool restart();
    void stop();
    bool running() const { return _pid > 0; }

    int port() const { return _port; }
    pid_t pid() const { return _pid; }
    // The temporary directory holding the cluster, its socket and its log.
    const std::string& directory() const { return _dir.path(); }
    const std::string& password() const { return _password; }
    // "postgresql://snake:<password>@<listen address>:<port>/<database>".
    std::string uri(const std::string& database) const;
    // A new empty database of its own name; its URI, or "" (with a test failure).
    std::string createDatabase();

    // The cluster of this test program: started at the first call, stopped by PostgresEnvironment (or at
    // exit). Null (with a test failure) when it cannot be started.
    static PostgresServer* shared();
    static void stopShared();

private:
    bool launch(int port);
    std::string log() const;
    // How the test program itself connects: over TCP on the loopback, or through the unix socket when the
    // server listens inside a namespace the test program is not in.
    std::string localConnection(const std::string& database, bool withLogin) const;

    TempDir _dir{"snake-postgres"};
    std::string _bin;
    std::string _password;
    std::vector<std::string> _launcher;
    std::string _listen = "127.0.0.1";
    int _fixedPort = 0;
    int _port = 0;
    pid_t _pid = -1;
    bool _made = false;
    int _databases = 0;
};

}  // namespace testsupport

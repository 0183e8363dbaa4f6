// A throw-away PostgreSQL cluster for the tests: Debian's initdb into a temporary directory, then postgres
// on a free loopback port with its unix socket in that directory, password logins only, no disk flushes
// (nothing here must outlive the process). When the tests run as root, the cluster runs as "nobody" (the
// server refuses to run as root) and its directory is handed to that user. The server is told to quit if
// the test program dies, and everything is removed when the object goes.
#pragma once

#include <sys/types.h>

#include <string>

#include "TempDir.h"

namespace testsupport {

class PostgresServer {
public:
    static constexpr const char* kUser = "snake";

    PostgresServer();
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
    // "postgresql://snake:<password>@127.0.0.1:<port>/<database>".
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

    TempDir _dir{"snake-postgres"};
    std::string _bin;
    std::string _password;
    int _port = 0;
    pid_t _pid = -1;
    bool _made = false;
    int _databases = 0;
};

}  // namespace testsupport

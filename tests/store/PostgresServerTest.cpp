// The tests' own PostgreSQL cluster: never run as root, reached on loopback only, and gone with everything
// it wrote when the fixture goes.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include <libpq-fe.h>

#include "PostgresServer.h"

using testsupport::PostgresServer;

namespace {

// The real user id of a process, from /proc; -1 when it cannot be read.
long processUid(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (in >> key) {
        if (key == "Uid:") {
            long uid = -1;
            in >> uid;
            return uid;
        }
        std::getline(in, key);
    }
    return -1;
}

std::string setting(const std::string& uri, const std::string& name) {
    PGconn* db = PQconnectdb(uri.c_str());
    const char* const values[] = {name.c_str()};
    PGresult* r = PQexecParams(db, "SELECT current_setting($1)", 1, nullptr, values, nullptr, nullptr, 0);
    const std::string value = PQresultStatus(r) == PGRES_TUPLES_OK ? PQgetvalue(r, 0, 0) : "";
    PQclear(r);
    PQfinish(db);
    return value;
}

TEST(PostgresServerTest, TheClusterRunsUnprivilegedOnLoopbackAndLeavesNothingBehind) {
    std::string directory;
    pid_t pid = -1;
    {
        PostgresServer server;
        ASSERT_TRUE(server.start());
        pid = server.pid();
        directory = server.directory();
        const long uid = processUid(pid);
        if (::geteuid() == 0) {
            EXPECT_GT(uid, 0) << "the server runs as an unprivileged user when the tests run as root";
        } else {
            EXPECT_EQ(uid, long(::geteuid()));
        }
        const std::string uri = server.createDatabase();
        ASSERT_FALSE(uri.empty());
        EXPECT_EQ(setting(uri, "listen_addresses"), "127.0.0.1");
        EXPECT_EQ(setting(uri, "unix_socket_directories"), directory) << "no socket in the system's folders";
        EXPECT_EQ(setting(uri, "data_directory").rfind(directory + "/", 0), 0u);
        // Logins need the password.
        const std::string wrong = "postgresql://snake:not-it@127.0.0.1:" + std::to_string(server.port()) + "/postgres";
        PGconn* refused = PQconnectdb(wrong.c_str());
        EXPECT_NE(PQstatus(refused), CONNECTION_OK);
        PQfinish(refused);
    }
    EXPECT_FALSE(std::filesystem::exists(directory));
    EXPECT_EQ(::kill(pid, 0), -1) << "the server has stopped";
    EXPECT_EQ(errno, ESRCH);
}

}  // namespace

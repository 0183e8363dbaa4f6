/*
 * Builds and runs a private PostgreSQL cluster as a child process. start() runs initdb to its end,
 * then launch() starts postgres and pings it until it answers; restart() is stop() followed by
 * launch() on the old port. Both programs go through spawn(), which drops root, cuts the child off
 * from the test's descriptors and environment, and appends its output to the one server.log that
 * failure messages quote. shared() keeps one instance in a function-local static, which
 * stopShared() empties.
 */
#include "PostgresServer.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include "LoopbackPort.h"

namespace testsupport {
namespace {

constexpr const char* kInstallRoot = "/usr/lib/postgresql";
constexpr const char* kUnprivilegedUser = "nobody";
constexpr auto kStartLimit = std::chrono::seconds(30);
constexpr auto kStopLimit = std::chrono::seconds(30);
constexpr int kStartTries = 3;

// The bin folder of the newest PostgreSQL installed, or "".
std::string findBinaries() {
    std::string best;
    int bestVersion = -1;
    std::error_code ignored;
    // The error_code overload turns a missing install root into an empty loop; the result is then
    // "" and start() reports it.
    for (const auto& entry : std::filesystem::directory_iterator(kInstallRoot, ignored)) {
        const std::string bin = entry.path().string() + "/bin";
        if (::access((bin + "/postgres").c_str(), X_OK) != 0 || ::access((bin + "/initdb").c_str(), X_OK) != 0) continue;
        // Versions compare as numbers, so 16 beats 9, which it would not as text. A name that does
        // not start with a number counts as 0.
        const int version = std::atoi(entry.path().filename().c_str());
        if (version > bestVersion) {
            bestVersion = version;
            best = bin;
        }
    }
    return best;
}

std::string randomPassword() {
    std::random_device random;
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    // 24 hex digits make 96 bits, and none of them needs escaping in the URI that uri() builds.
    for (int i = 0; i < 24; ++i) out += kDigits[random() % 16];
    return out;
}

// The user a child changes to. With drop false the ids are not used and the child stays the
// caller's user.
struct RunAs {
    bool drop = false;
    uid_t uid = 0;
    gid_t gid = 0;
};

// Root runs the cluster as nobody; anyone else as themselves.
RunAs runAs() {
    RunAs who;
    if (::geteuid() != 0) return who;
    // Without such a user drop stays false, and initdb, which refuses to run as root, ends with an
    // error that start() reports.
    if (const passwd* user = ::getpwnam(kUnprivilegedUser)) {
        who.drop = true;
        who.uid = user->pw_uid;
        who.gid = user->pw_gid;
    }
    return who;
}

// Starts program with args, its output appended to logPath, as the unprivileged user when root. The
// child asks to be sent SIGQUIT (PostgreSQL's immediate shutdown) when the thread that started it ends.
pid_t spawn(const std::vector<std::string>& args, const std::string& logPath) {
    const RunAs who = runAs();
    // Opened before the fork, with the parent's rights. O_APPEND lets initdb and each later
    // postgres add to one file without overwriting what is there.
    const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (log < 0) return -1;
    if (who.drop && ::fchown(log, who.uid, who.gid) != 0) {
        ::close(log);
        return -1;
    }
    // Taken before the fork, for the child to compare with getppid().
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(log, STDOUT_FILENO);
        ::dup2(log, STDERR_FILENO);
        const int devnull = ::open("/dev/null", O_RDONLY);
        if (devnull >= 0) ::dup2(devnull, STDIN_FILENO);
        // Nothing of the test program's (its sockets above all) stays open in the server.
        for (int fd = 3; fd < 1024; ++fd) ::close(fd);
        // Groups first, then gid, then uid: after setuid() the process would no longer have the
        // right to change the other two.
        if (who.drop && (::setgroups(0, nullptr) != 0 || ::setgid(who.gid) != 0 || ::setuid(who.uid) != 0)) ::_exit(126);
        // After the change of user, which clears it.
        ::prctl(PR_SET_PDEATHSIG, SIGQUIT);
        // A parent that died before prctl() took effect sends no signal. The child then has
        // another parent, so getppid() differs and it ends itself.
        if (::getppid() != parent) ::_exit(125);
        std::vector<char*> argv;
        // execve() takes non-const pointers, so argv points into a copy that lives until the call.
        std::vector<std::string> copy = args;
        for (std::string& a : copy) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        char lang[] = "LC_ALL=C";
        char path[] = "PATH=/usr/bin:/bin";
        char tz[] = "TZ=UTC";
        // A fixed environment keeps the user's locale, time zone and PG variables out of the
        // server.
        char* env[] = {lang, path, tz, nullptr};
        ::execve(argv[0], argv.data(), env);
        ::_exit(127);
    }
    ::close(log);
    return pid;
}

// Built at first use and destroyed at exit, so a cluster that nobody stopped earlier is shut down
// then.
std::unique_ptr<PostgresServer>& sharedServer() {
    static std::unique_ptr<PostgresServer> server;
    return server;
}

}  // namespace

PostgresServer::PostgresServer() : _bin(findBinaries()), _password(randomPassword()) {}

// This body runs before the members are destroyed, so the server has ended by the time _dir
// removes its files.
PostgresServer::~PostgresServer() { stop(); }

std::string PostgresServer::uri(const std::string& database) const {
    return std::string("postgresql://") + kUser + ":" + _password + "@127.0.0.1:" + std::to_string(_port) + "/" + database;
}

std::string PostgresServer::log() const {
    std::ifstream in(_dir.file("server.log"));
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool PostgresServer::start() {
    if (_bin.empty()) {
        ADD_FAILURE() << "no PostgreSQL server under " << kInstallRoot << ": ./run installs postgresql";
        return false;
    }
    if (_dir.path().empty()) return false;
    // initdb runs once per object: a later start() finds _made set and reuses the data directory
    // with its databases.
    if (!_made) {
        const RunAs who = runAs();
        const std::string passwordFile = _dir.file("password");
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before initdb reads it.
        std::ofstream(passwordFile) << _password << "\n";
        // mkdtemp() gives the directory mode 0700, so the unprivileged user must own it to enter
        // it and create the data there.
        if (who.drop && (::chown(_dir.path().c_str(), who.uid, who.gid) != 0 ||
                         ::chown(passwordFile.c_str(), who.uid, who.gid) != 0)) {
            ADD_FAILURE() << "cannot hand " << _dir.path() << " to " << kUnprivilegedUser;
            return false;
        }
        // -N: no flushes to disk, a cluster that lives as long as the test program.
        const pid_t pid = spawn({_bin + "/initdb", "-D", _dir.file("data"), "-U", kUser, "--pwfile=" + passwordFile,
                                 "-A", "scram-sha-256", "-E", "UTF8", "--no-locale", "-N"},
                                _dir.file("server.log"));
        int status = 0;
        // Only a normal exit with status 0 counts; the 125, 126 and 127 with which spawn()'s child
        // reports its own failures end here too.
        if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            ADD_FAILURE() << "initdb failed: " << log();
            return false;
        }
        // Only initdb reads this file; later logins use _password.
        std::remove(passwordFile.c_str());
        _made = true;
    }
    // A port picked free can be taken before the server binds it: a few tries.
    for (int attempt = 0; attempt < kStartTries; ++attempt) {
        // A launch() that fails after spawning leaves no child behind, so the next try can use the
        // same data directory with another port.
        if (launch(freeLoopbackPort())) return true;
    }
    ADD_FAILURE() << "postgres did not start: " << log();
    return false;
}

bool PostgresServer::launch(int port) {
    _port = port;
    if (_port == 0) return false;
    _pid = spawn({_bin + "/postgres", "-D", _dir.file("data"), "-p", std::to_string(_port), "-k", _dir.path(), "-c",
                  "listen_addresses=127.0.0.1", "-c", "fsync=off", "-c", "synchronous_commit=off", "-c",
                  "full_page_writes=off", "-c", "max_connections=200"},
                 _dir.file("server.log"));
    if (_pid < 0) return false;
    // PQping() needs no valid login to tell that the server accepts connections, so the probe
    // carries no password.
    const std::string probe = "host=127.0.0.1 port=" + std::to_string(_port) + " dbname=postgres connect_timeout=2";
    const auto end = std::chrono::steady_clock::now() + kStartLimit;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        // A postgres that has ended, say because the port was taken, is noticed here, so start()
        // moves on without waiting out the limit. This call has reaped it, hence the -1.
        if (::waitpid(_pid, &status, WNOHANG) == _pid) {
            _pid = -1;
            return false;
        }
        if (PQping(probe.c_str()) == PQPING_OK) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    stop();
    return false;
}

void PostgresServer::stop() {
    if (_pid <= 0) return;
    // SIGINT: the fast shutdown, which ends the open connections and writes a clean end.
    ::kill(_pid, SIGINT);
    const auto end = std::chrono::steady_clock::now() + kStopLimit;
    int status = 0;
    // 0 means that the server is still running. The loop ends once it has been reaped, here or
    // after the SIGKILL.
    while (::waitpid(_pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // _port keeps its value, since restart() launches on it again.
    _pid = -1;
}

bool PostgresServer::restart() {
    stop();
    // On the same port, so that the clients' connection strings still lead to it.
    if (launch(_port)) return true;
    ADD_FAILURE() << "postgres did not start again: " << log();
    return false;
}

std::string PostgresServer::createDatabase() {
    // The counter rises even when the creation fails, so one cluster never tries a name twice:
    // test_1, test_2 and so on.
    const std::string name = "test_" + std::to_string(++_databases);
    PGconn* admin = PQconnectdb(uri("postgres").c_str());
    // Holds a copy of the message, because libpq's own text goes with the result or connection
    // freed below.
    std::string failure;
    if (PQstatus(admin) != CONNECTION_OK) {
        failure = PQerrorMessage(admin);
    } else {
        PGresult* made = PQexec(admin, ("CREATE DATABASE " + name).c_str());
        if (PQresultStatus(made) != PGRES_COMMAND_OK) failure = PQresultErrorMessage(made);
        PQclear(made);
    }
    PQfinish(admin);
    if (!failure.empty()) {
        ADD_FAILURE() << "cannot create database " << name << ": " << failure;
        return std::string();
    }
    return uri(name);
}

PostgresServer* PostgresServer::shared() {
    // Remembers a failed start, so that later cases fail at once and do not each go through initdb
    // and the launch tries again.
    static bool failed = false;
    std::unique_ptr<PostgresServer>& server = sharedServer();
    if (!server && failed) {
        ADD_FAILURE() << "the test cluster did not start (the first case that asked for it says why)";
        return nullptr;
    }
    if (!server) {
        server = std::make_unique<PostgresServer>();
        if (!server->start()) {
            server.reset();
            failed = true;
            return nullptr;
        }
    }
    return server.get();
}

// Destroying the object stops the server and removes its directory. With no shared cluster this
// does nothing; a later shared() would make a new one.
void PostgresServer::stopShared() { sharedServer().reset(); }

}  // namespace testsupport

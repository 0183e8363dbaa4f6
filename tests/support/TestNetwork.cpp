/*
 * Builds a small network out of `ip` commands: a switch namespace with a bridge, then a namespace
 * per host, joined to it by a veth pair. The constructor stops at the first step that fails,
 * leaving _ready false and the reason in _whyNot, while _made lists what the destructor has to
 * delete. A host's place in _hosts gives both its address and its namespace name, which launcher()
 * and runOn() use to put a program or a function on that host.
 */
#include "TestNetwork.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

extern char** environ;

namespace testsupport {
namespace {

constexpr const char* kNamePrefix = "snaketest-";
constexpr const char* kSubnet = "10.200.0.";
constexpr const char* kNetnsDir = "/run/netns/";

// Runs a command (no shell), its output dropped; its exit status, or -1 when it could not run.
int run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    // A command ended by a signal has no exit status and gives -1 too.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Namespaces of earlier runs whose process is gone (a run that crashed before it could clean up).
void deleteLeftovers() {
    DIR* dir = opendir(kNetnsDir);
    if (!dir) return;
    std::vector<std::string> stale;
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name.rfind(kNamePrefix, 0) != 0) continue;
        // The pid stands between the prefix and the next dash: from "snaketest-812-0-switch"
        // strtol reads 812 and stops.
        const long pid = std::strtol(name.c_str() + std::char_traits<char>::length(kNamePrefix), nullptr, 10);
        // Signal 0 is not delivered and only tests whether the pid exists. ESRCH alone proves it
        // gone; a live process's namespaces stay.
        if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) stale.push_back(name);
    }
    closedir(dir);
    // Deleted after the scan, so that the directory does not change while it is being read.
    for (const std::string& name : stale) run({"ip", "netns", "delete", name});
}

}  // namespace

TestNetwork::TestNetwork(const std::vector<std::string>& hosts) : _hosts(hosts) {
    static std::atomic<int> serial{0};
    // The pid tells apart test programs running at the same time, the serial the networks within
    // one program.
    _prefix = std::string(kNamePrefix) + std::to_string(getpid()) + "-" + std::to_string(serial++) + "-";
    if (geteuid() != 0) {
        _whyNot = "test hosts in network namespaces need root";
        return;
    }
    if (run({"ip", "-V"}) != 0) {
        _whyNot = "no `ip` program (iproute2)";
        return;
    }
    deleteLeftovers();
    auto step = [&](const std::vector<std::string>& args) {
        if (run(args) == 0) return true;
        std::string line;
        for (const std::string& a : args) line += a + " ";
        _whyNot = "`" + line + "` failed: network namespaces are not permitted here";
        return false;
    };
    const std::string sw = _prefix + "switch";
    if (!step({"ip", "netns", "add", sw})) return;
    // Recorded as soon as it exists, so the destructor deletes it even when a later step fails.
    _made.push_back(sw);
    if (!step({"ip", "-n", sw, "link", "add", "br0", "type", "bridge"}) ||
        !step({"ip", "-n", sw, "link", "set", "br0", "up"})) {
        return;
    }
    for (size_t i = 0; i < _hosts.size(); ++i) {
        const std::string ns = namespaceOf(static_cast<int>(i));
        // The switch ends share one namespace and need a number each; every host can call its own
        // end eth0.
        const std::string port = "port" + std::to_string(i);
        if (!step({"ip", "netns", "add", ns})) return;
        _made.push_back(ns);
        if (!step({"ip", "-n", sw, "link", "add", port, "type", "veth", "peer", "name", "eth0", "netns", ns}) ||
            !step({"ip", "-n", sw, "link", "set", port, "master", "br0", "up"}) ||
            !step({"ip", "-n", ns, "addr", "add", std::string(kSubnet) + std::to_string(i + 1) + "/24", "dev", "eth0"}) ||
            !step({"ip", "-n", ns, "link", "set", "eth0", "up"}) || !step({"ip", "-n", ns, "link", "set", "lo", "up"})) {
            return;
        }
    }
    _ready = true;
}

TestNetwork::~TestNetwork() {
    // Newest first, so the switch goes last. A namespace takes its interfaces with it.
    for (auto it = _made.rbegin(); it != _made.rend(); ++it) run({"ip", "netns", "delete", *it});
}

int TestNetwork::indexOf(const std::string& host) const {
    for (size_t i = 0; i < _hosts.size(); ++i) {
        if (_hosts[i] == host) return static_cast<int>(i);
    }
    ADD_FAILURE() << "no test host " << host;
    // An unknown name fails the test, and the caller goes on with the first host's index.
    return 0;
}

std::string TestNetwork::namespaceOf(int index) const { return _prefix + _hosts[size_t(index)]; }

std::string TestNetwork::address(const std::string& host) const {
    return std::string(kSubnet) + std::to_string(indexOf(host) + 1);
}

std::vector<std::string> TestNetwork::launcher(const std::string& host) const {
    return {"ip", "netns", "exec", namespaceOf(indexOf(host))};
}

void TestNetwork::runOn(const std::string& host, const std::function<void()>& fn) const {
    const std::string path = kNetnsDir + namespaceOf(indexOf(host));
    // setns() moves only the calling thread to another network, so a thread of its own joins the
    // host and the caller stays where it was. The join() keeps the captured references valid until
    // fn has returned.
    std::thread([&] {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || setns(fd, CLONE_NEWNET) != 0) {
            ADD_FAILURE() << "cannot join the namespace of " << host;
            if (fd >= 0) ::close(fd);
            return;
        }
        ::close(fd);
        fn();
    }).join();
}

}  // namespace testsupport

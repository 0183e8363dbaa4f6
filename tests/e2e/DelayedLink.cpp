#include "DelayedLink.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace e2e {
namespace {

// A subnet of our own per process, so that two runs at once do not meet.
constexpr const char* kSubnetPrefix = "10.213.";
constexpr int kSubnetCount = 200;
constexpr int kSubnetBase = 20;
// The filter processes need a moment to open their devices.
constexpr int kStartPollMs = 20;
constexpr int kStartPolls = 150;

// A shell command with its output dropped; whether it succeeded.
bool quietly(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

bool onPath(const char* program) { return quietly(std::string("command -v ") + program); }

}  // namespace

DelayedLink::DelayedLink(int delayMs, int jitterMs, const std::string& workDir) : _workDir(workDir) {
    if (::geteuid() != 0) {
        _failure = "not root";
        return;
    }
    for (const char* tool : {"ip", "vde_switch", "wirefilter", "setsid"}) {
        if (!onPath(tool)) {
            _failure = std::string("no ") + tool + " on the PATH";
            return;
        }
    }
    const int pid = static_cast<int>(::getpid());
    _suffix = std::to_string(pid);
    _namespace = "osrv" + _suffix;
    const std::string subnet = kSubnetPrefix + std::to_string(kSubnetBase + pid % kSubnetCount) + ".";
    _hostAddress = subnet + "2";
    _localAddress = subnet + "1";
    const std::string veth = "ov" + _suffix, peer = "ovp" + _suffix;
    const std::string hostBridge = "obs" + _suffix, localBridge = "obc" + _suffix;
    const std::string tapSwitch = "ota" + _suffix, tapFilter = "otb" + _suffix;
    const std::string sock = _workDir + "/vde";
    const std::string switchPidFile = _workDir + "/switch.pid", filterPidFile = _workDir + "/filter.pid";

    _made = true;
    const bool made =
        run("ip netns add " + _namespace) &&
        run("ip link add " + veth + " type veth peer name " + peer) &&
        run("ip link set " + peer + " netns " + _namespace) &&
        run("ip -n " + _namespace + " addr add " + _hostAddress + "/24 dev " + peer) &&
        run("ip -n " + _namespace + " link set " + peer + " up") &&
        run("ip -n " + _namespace + " link set lo up") &&
        run("ip link add " + hostBridge + " type bridge") && run("ip link add " + localBridge + " type bridge") &&
        run("ip tuntap add dev " + tapSwitch + " mode tap") && run("ip tuntap add dev " + tapFilter + " mode tap") &&
        run("ip link set " + veth + " master " + hostBridge) &&
        run("ip link set " + tapSwitch + " master " + hostBridge) &&
        run("ip link set " + tapFilter + " master " + localBridge) &&
        run("ip link set " + veth + " up") && run("ip link set " + tapSwitch + " up") &&
        run("ip link set " + tapFilter + " up") && run("ip link set " + hostBridge + " up") &&
        run("ip link set " + localBridge + " up") &&
        run("ip addr add " + _localAddress + "/24 dev " + localBridge) &&
        run("vde_switch --daemon --hub --tap " + tapSwitch + " --sock " + sock + " --pidfile " + switchPidFile +
            " </dev/null >>" + _workDir + "/switch.log 2>&1");
    if (!made) return;
    for (int i = 0; i < kStartPolls && !(_switchPid = readPid(switchPidFile)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(kStartPollMs));
    if (!_switchPid) {
        _failure = "the switch did not start";
        return;
    }
    // wirefilter keeps to its own session, its input held open by the pipe (it ends when its input does);
    // the shell writes its id first, which is the pipeline's process group.
    const std::string filter = "wirefilter -v " + sock + ":tap://" + tapFilter + " -d " + std::to_string(delayMs) +
                               "+" + std::to_string(jitterMs);
    if (!run("setsid -f sh -c 'echo $$ > " + filterPidFile + "; sleep infinity | " + filter + "' </dev/null >>" +
             _workDir + "/filter.log 2>&1"))
        return;
    for (int i = 0; i < kStartPolls && !(_filterGroup = readPid(filterPidFile)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(kStartPollMs));
    if (!_filterGroup) {
        _failure = "the filter did not start";
        return;
    }
    // The filter opens its tap a moment after it starts: wait until the tap has a reader.
    bool carried = false;
    for (int i = 0; i < kStartPolls && !carried; ++i) {
        carried = quietly("ip link show " + tapFilter + " | grep -q LOWER_UP");
        if (!carried) std::this_thread::sleep_for(std::chrono::milliseconds(kStartPollMs));
    }
    if (!carried) {
        _failure = "the filter did not open its tap";
        return;
    }
    _ready = true;
}

DelayedLink::~DelayedLink() { tearDown(); }

std::string DelayedLink::wrap(const std::string& program) {
    if (!_ready) return std::string();
    const std::string path = _workDir + "/in-namespace.sh";
    std::ofstream(path) << "#!/bin/sh\nexec ip netns exec " << _namespace << " " << program << " \"$@\"\n";
    ::chmod(path.c_str(), 0700);
    return path;
}

bool DelayedLink::run(const std::string& command) {
    const int status = std::system((command + " >>" + _workDir + "/link.log 2>&1").c_str());
    if (status == 0) return true;
    _failure = "failed: " + command;
    return false;
}

int DelayedLink::readPid(const std::string& path) {
    std::ifstream in(path);
    int pid = 0;
    in >> pid;
    return pid > 1 ? pid : 0;
}

void DelayedLink::tearDown() {
    if (!_made) return;
    _made = false;
    _ready = false;
    if (_filterGroup) ::kill(-_filterGroup, SIGTERM);
    if (_switchPid) ::kill(_switchPid, SIGTERM);
    // The devices go once their holders have ended; deleting the namespace takes its veth end and so the pair.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    quietly("ip link del ov" + _suffix);  // takes its peer in the namespace along
    quietly("ip netns del " + _namespace);
    for (const std::string bridge : {"obs", "obc"}) quietly("ip link del " + bridge + _suffix);
    for (const std::string tap : {"ota", "otb"}) quietly("ip tuntap del dev " + tap + _suffix + " mode tap");
}

}  // namespace e2e

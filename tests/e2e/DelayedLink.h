// A network namespace made for one test, as a host of its own, whose only link to this namespace passes a
// wirefilter that holds every frame for a delay with jitter in both directions (this kernel has no netem).
// Its path: a bridge here with an address, a tap that wirefilter reads, a hub switch of the other tap, a
// bridge with a veth into the namespace. A program started through wrap() runs inside the namespace and
// is reached at hostAddress(). Everything is made by root only; without root or the tools, ready() is false
// with the reason, and nothing is left behind. The destructor ends the two filter processes it started (by
// their ids) and takes the devices and the namespace away.
#pragma once

#include <string>

namespace e2e {

class DelayedLink {
public:
    // delayMs +- jitterMs each way; workDir keeps the switch's socket, the logs and the wrapper.
    DelayedLink(int delayMs, int jitterMs, const std::string& workDir);
    ~DelayedLink();
    DelayedLink(const DelayedLink&) = delete;
    DelayedLink& operator=(const DelayedLink&) = delete;

    bool ready() const { return _ready; }
    const std::string& failure() const { return _failure; }
    // The namespace's address, to listen on inside it and to connect to from here.
    const std::string& hostAddress() const { return _hostAddress; }
    // An executable that runs `program` with its arguments inside the namespace; empty when not ready.
    std::string wrap(const std::string& program);

private:
    // Runs a shell command with its output in the link's log; false (and the failure noted) when it fails.
    bool run(const std::string& command);
    void tearDown();
    static int readPid(const std::string& path);

    std::string _workDir;
    std::string _suffix;  // makes the device and namespace names this test's own
    std::string _namespace;
    std::string _hostAddress;
    std::string _localAddress;
    std::string _failure;
    int _switchPid = 0;
    int _filterGroup = 0;  // the process group of the filter's shell pipeline
    bool _ready = false;
    bool _made = false;
};

}  // namespace e2e

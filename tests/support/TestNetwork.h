// Test hosts on one machine: a network namespace per host, each with one link to a bridge in a switch
// namespace of its own, addresses 10.200.0.1, .2, ... in order. Nothing is added to the machine's own
// network: the switch and the hosts exist only for the test, under names unique to this run, and are
// deleted when the object goes (namespaces left by a run that crashed are deleted by the next one).
// Needs root and `ip netns`; ready() says whether it could be made.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

class TestNetwork {
public:
    explicit TestNetwork(const std::vector<std::string>& hosts);
    ~TestNetwork();
    TestNetwork(const TestNetwork&) = delete;
    TestNetwork& operator=(const TestNetwork&) = delete;

    // False when the hosts could not be made; whyNot() then says why (not root, no `ip netns`, ...).
    bool ready() const { return _ready; }
    const std::string& whyNot() const { return _whyNot; }

    // The host's IPv4 address on the bridge.
    std::string address(const std::string& host) const;
    // The command prefix that runs a program on the host: {"ip", "netns", "exec", NAME} (it execs the
    // program, so a child started through it has the program's pid).
    std::vector<std::string> launcher(const std::string& host) const;
    // Runs fn on a thread that has joined the host's namespace, and waits for it: sockets made there
    // belong to the host (and may be used from any thread afterwards).
    void runOn(const std::string& host, const std::function<void()>& fn) const;

private:
    int indexOf(const std::string& host) const;
    std::string namespaceOf(int index) const;

    std::string _prefix;   // "snaketest-<pid>-<serial>-"
    std::vector<std::string> _hosts;
    std::vector<std::string> _made;  // namespaces to delete
    bool _ready = false;
    std::string _whyNot;
};

}  // namespace testsupport

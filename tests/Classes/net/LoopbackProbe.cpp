// Every suite that links the game keeps its connects on this machine: a dotted host is checked against
// an IPv6-only network by looking up the probe name, and the default name goes to the machine's resolver,
// which is outside the loopback the tests may talk to (and can stall a connect for the resolver's time-out).
// A numeric probe resolves at once as IPv4. Tests that need the IPv6 path set their own probe and restore it.
#include <gtest/gtest.h>

#include "net/SocketAddress.h"

namespace {

class LoopbackProbe : public ::testing::Environment {
public:
    void SetUp() override { setIpv6ProbeHost("127.0.0.1"); }
};

const ::testing::Environment* const kLoopbackProbe = ::testing::AddGlobalTestEnvironment(new LoopbackProbe);

}  // namespace

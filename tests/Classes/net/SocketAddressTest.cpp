/*
 * Checks the test for dotted hosts, the building of an IPv6 text from a prefix and an IPv4 text,
 * and the choice of address family from the probe host. The last test chains them: the prefix that
 * getCurSocketFamily writes is passed on to Ip4_2_Ip6. Since the probe host is shared by the whole
 * process, the tests run in a fixture that puts it back.
 */
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "net/SocketAddress.h"

namespace {

const unsigned char kNat64Prefix[12] = {0x00, 0x64, 0xff, 0x9b, 0, 0, 0, 0, 0, 0, 0, 0};

// Restores the process-wide probe host after each test.
class SocketAddressTest : public ::testing::Test {
protected:
    void TearDown() override { setIpv6ProbeHost(_saved); }

private:
    // googletest builds a new fixture object for each test, so this reads the host before the test
    // body can change it.
    std::string _saved = getIpv6ProbeHost();
};

// The check looks at characters, not at whether the address is valid: "" and "..." pass because
// they hold nothing but digits and points.
TEST_F(SocketAddressTest, DottedIpv4IsDigitsAndPointsOnly) {
    const struct {
        const char* host;
        bool dotted;
    } cases[] = {
        {"192.0.2.1", true}, {"10", true}, {"", true},          {"...", true},
        {"::1", false},      {"a.b", false}, {"1.2.3.4a", false}, {"localhost", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsDotIp4(c.host), c.dotted) << '"' << c.host << '"';
}

TEST_F(SocketAddressTest, SynthesisWritesSixUpperCaseGroupsThenTheDottedText) {
    char out[64];
    Ip4_2_Ip6("192.0.2.33", out, sizeof out, kNat64Prefix);
    // Each pair of prefix bytes makes one group with its leading zeros kept: 0x00, 0x64 becomes
    // 0064, and 12 bytes give six groups.
    EXPECT_STREQ(out, "0064:FF9B:0000:0000:0000:0000:192.0.2.33");

    // Bytes that differ from their neighbours would show a swapped pair or group, which the zeros
    // of the first prefix could hide.
    const unsigned char documentation[12] = {0x20, 0x01, 0x0d, 0xb8, 0xab, 0xcd, 0, 1, 0xfe, 0xdc, 0x0a, 0x0b};
    Ip4_2_Ip6("10.0.0.1", out, sizeof out, documentation);
    EXPECT_STREQ(out, "2001:0DB8:ABCD:0001:FEDC:0A0B:10.0.0.1");

    char small[10];
    // Filled with x, so the terminator found below must come from the call: 9 characters and the
    // zero fill the 10 bytes.
    memset(small, 'x', sizeof small);
    Ip4_2_Ip6("10.0.0.1", small, sizeof small, kNat64Prefix);
    EXPECT_EQ(strlen(small), sizeof small - 1) << "a short output is cut, never overrun";
}

TEST_F(SocketAddressTest, ProbeAnswerDecidesTheFamilyAndThePrefix) {
    const struct {
        const char* probe;
        int family;
        bool prefixWritten;
    } cases[] = {
        {"64:ff9b::c000:221", AF_INET6, true},
        {"127.0.0.1", AF_INET, false},
        {"probe-does-not-resolve.invalid", AF_INET, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.probe);
        setIpv6ProbeHost(c.probe);
        unsigned char prefix[12];
        // 0xEE marks the prefix as untouched. The IPv4 rows expect to find it still there.
        memset(prefix, 0xEE, sizeof prefix);
        EXPECT_EQ(getCurSocketFamily(prefix), c.family);
        if (c.prefixWritten) {
            EXPECT_EQ(memcmp(prefix, kNat64Prefix, sizeof prefix), 0);
        } else {
            EXPECT_EQ(prefix[0], 0xEE);
        }
    }
}

TEST_F(SocketAddressTest, Nat64NetworkTurnsADottedHostIntoTheWellKnownPrefixLiteral) {
    setIpv6ProbeHost("64:ff9b::1");
    unsigned char prefix[12];
    ASSERT_EQ(getCurSocketFamily(prefix), AF_INET6);
    char out[64];
    Ip4_2_Ip6("198.51.100.7", out, sizeof out, prefix);
    EXPECT_STREQ(out, "0064:FF9B:0000:0000:0000:0000:198.51.100.7");
}

}  // namespace

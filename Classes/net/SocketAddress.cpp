#include "net/SocketAddress.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstring>

namespace {
const char* const kDefaultProbeHost = "ipv4only.arpa";
const char* const kProbeService = "80";
const size_t kPrefixBytes = 12;

std::string& probeHost() {
    static std::string host = kDefaultProbeHost;
    return host;
}
}  // namespace

void setIpv6ProbeHost(const std::string& host) { probeHost() = host; }

const std::string& getIpv6ProbeHost() { return probeHost(); }

bool IsDotIp4(const char* host) {
    for (const char* c = host; *c; ++c) {
        if ((*c < '0' || *c > '9') && *c != '.') return false;
    }
    return true;
}

int getCurSocketFamily(unsigned char* prefixOut12) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    if (getaddrinfo(probeHost().c_str(), kProbeService, &hints, &result) != 0 || !result) {
        if (result) freeaddrinfo(result);
        return AF_INET;
    }
    const int family = result->ai_family;
    if (family == AF_INET6) {
        const auto* address = reinterpret_cast<const sockaddr_in6*>(result->ai_addr);
        memcpy(prefixOut12, address->sin6_addr.s6_addr, kPrefixBytes);
    }
    freeaddrinfo(result);
    return family;
}

void Ip4_2_Ip6(const char* ipv4Text, char* out, size_t outSize, const unsigned char* prefix12) {
    if (outSize == 0) return;
    out[0] = '\0';
    size_t used = 0;
    for (size_t i = 0; i < kPrefixBytes && used < outSize; i += 2) {
        const int n = snprintf(out + used, outSize - used, "%02X%02X:", prefix12[i], prefix12[i + 1]);
        if (n < 0) return;
        used += static_cast<size_t>(n);
    }
    if (used < outSize) snprintf(out + used, outSize - used, "%s", ipv4Text);
}

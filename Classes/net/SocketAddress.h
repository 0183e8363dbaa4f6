// Lets a dotted IPv4 server address work on an IPv6-only network with NAT64: a probe name is resolved and,
// when the answer is IPv6, its first 96 bits are the prefix under which the network reaches IPv4 hosts.
#pragma once

#include <cstddef>
#include <string>

// The probe host name. Its default is the name reserved for discovering a NAT64 prefix: it has only IPv4
// records, so any IPv6 answer is one the network synthesized. Set it before connecting.
void setIpv6ProbeHost(const std::string& host);
const std::string& getIpv6ProbeHost();

// Whether host consists only of digits and points (the empty text counts as IPv4).
bool IsDotIp4(const char* host);
// Resolves the probe host. AF_INET when resolution fails or the first answer is IPv4; AF_INET6 when the
// first answer is IPv6, whose first 12 bytes are then copied to prefixOut12.
int getCurSocketFamily(unsigned char* prefixOut12);
// Writes the six 16-bit prefix groups as upper-case hexadecimal, each followed by a colon, then the dotted
// IPv4 text unchanged: a mixed-notation IPv6 literal. Truncates to outSize (which includes the zero).
void Ip4_2_Ip6(const char* ipv4Text, char* out, size_t outSize, const unsigned char* prefix12);

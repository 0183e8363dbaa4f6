/*
 * Packs a ticket into a compact byte string and reads it back. A string is a fixed 20-byte body,
 * an optional match part for sport rooms, and a truncated HMAC over everything before it. issue()
 * and check() are mirror images: field order, widths and limits must change in both together, and
 * signer and checker must hold the same key. check() verifies the MAC before it reads a single
 * field, so parsing works only on bytes signed with that key.
 */
#include "room/Ticket.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "Log.h"
#include "lobby/Credential.h"

namespace {
constexpr size_t kKeyBytes = 32;
// User id, room id, room type and expiry, in the order issue() writes them.
constexpr size_t kBodyBytes = 4 + 4 + 4 + 8;
constexpr size_t kMacBytes = 16;  // HMAC-SHA256 cut to 128 bits
// A sport ticket's match: players and robot count, then per robot id, skin, vision and a name with its
// length in front.
constexpr size_t kMatchBytes = 1 + 1;
constexpr size_t kRobotBytes = 4 + 4 + 4 + 1;
// 20 + 2 + 6 * (13 + 255) + 16 = 1646 bytes; check() turns away longer input before it hashes
// anything.
constexpr size_t kMaxTicketBytes =
    kBodyBytes + kMatchBytes + Ticket::kMaxRobots * (kRobotBytes + Ticket::kMaxNameBytes) + kMacBytes;

// Writes the lowest byte first whatever the machine's byte order: 0x01020304 in 4 bytes becomes 04
// 03 02 01.
void put(std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
// The caller must make sure that at + bytes lies within the string. The cast to unsigned char
// keeps a byte above 127 from spreading its sign into the higher bits.
uint64_t get(const std::string& in, size_t at, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint64_t(static_cast<unsigned char>(in[at + size_t(i)])) << (8 * i);
    return v;
}
}  // namespace

TicketSigner::TicketSigner() {
    _key.resize(kKeyBytes);
    if (!Credential::randomBytes(&_key[0], kKeyBytes)) {
        // Without a key no ticket could be trusted; an empty key makes check() refuse them all.
        Log::error("no random key for room tickets: room entry is refused");
        _key.clear();
    }
}

std::optional<TicketSigner> TicketSigner::fromKeyFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the ticket key file " + path;
        return std::nullopt;
    }
    std::string key((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!key.empty() && (key.back() == '\n' || key.back() == '\r')) key.pop_back();
    // Measured after the line end is stripped, so 15 characters and a newline are refused.
    if (key.size() < kMinKeyBytes) {
        error = "the ticket key file " + path + " holds fewer than " + std::to_string(kMinKeyBytes) + " bytes";
        return std::nullopt;
    }
    return TicketSigner(key);
}

// Returns an empty string when the HMAC fails, which check() recognises by its size.
std::string TicketSigner::mac(const std::string& body) const {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!HMAC(EVP_sha256(), _key.data(), static_cast<int>(_key.size()),
              reinterpret_cast<const unsigned char*>(body.data()), body.size(), out, &size) ||
        size < kMacBytes) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(out), kMacBytes);
}

std::string TicketSigner::issue(const Ticket& t) const {
    std::string body;
    put(body, static_cast<uint32_t>(t.userId), 4);
    put(body, static_cast<uint32_t>(t.roomId), 4);
    put(body, static_cast<uint32_t>(t.roomType), 4);
    put(body, static_cast<uint64_t>(t.expiresAtMs), 8);
    // Without players the body ends here at 20 bytes, and that length alone tells check() that
    // there is no match part.
    if (t.players > 0) {
        put(body, static_cast<uint32_t>(t.players), 1);
        const size_t robots = std::min(t.robots.size(), Ticket::kMaxRobots);
        put(body, robots, 1);
        for (size_t i = 0; i < robots; ++i) {
            const Ticket::Robot& r = t.robots[i];
            put(body, static_cast<uint32_t>(r.id), 4);
            put(body, static_cast<uint32_t>(r.skin), 4);
            put(body, static_cast<uint32_t>(r.vision), 4);
            // The cut keeps the length within the single byte written in front of the name.
            const std::string name = r.nickname.substr(0, Ticket::kMaxNameBytes);
            put(body, name.size(), 1);
            body += name;
        }
    }
    return body + mac(body);
}

std::optional<Ticket> TicketSigner::check(const std::string& data, int64_t nowMs) const {
    // The lower bound also keeps the subtraction on the next line from wrapping around.
    if (_key.empty() || data.size() < kBodyBytes + kMacBytes || data.size() > kMaxTicketBytes) return std::nullopt;
    const size_t bodyBytes = data.size() - kMacBytes;
    const std::string body = data.substr(0, bodyBytes);
    const std::string expected = mac(body);
    // The size is tested first because the comparison reads 16 bytes from both sides.
    // CRYPTO_memcmp takes the same time wherever the bytes differ.
    if (expected.size() != kMacBytes || CRYPTO_memcmp(expected.data(), data.data() + bodyBytes, kMacBytes) != 0) {
        return std::nullopt;
    }
    Ticket t;
    t.userId = static_cast<int32_t>(get(data, 0, 4));
    t.roomId = static_cast<int32_t>(get(data, 4, 4));
    t.roomType = static_cast<int32_t>(get(data, 8, 4));
    t.expiresAtMs = static_cast<int64_t>(get(data, 12, 8));
    // A ticket is still good in the very millisecond it expires.
    if (t.expiresAtMs < nowMs) return std::nullopt;
    if (bodyBytes == kBodyBytes) return t;
    // Signed by us, so well formed; the bounds are checked all the same.
    size_t at = kBodyBytes;
    if (bodyBytes < at + kMatchBytes) return std::nullopt;
    t.players = static_cast<int32_t>(get(data, at, 1));
    const size_t robots = get(data, at + 1, 1);
    at += kMatchBytes;
    // issue() writes a match part only for a positive player count, so zero here contradicts the
    // layout.
    if (t.players == 0 || robots > Ticket::kMaxRobots) return std::nullopt;
    for (size_t i = 0; i < robots; ++i) {
        if (bodyBytes < at + kRobotBytes) return std::nullopt;
        Ticket::Robot r;
        r.id = static_cast<int32_t>(get(data, at, 4));
        r.skin = static_cast<int32_t>(get(data, at + 4, 4));
        r.vision = static_cast<int32_t>(get(data, at + 8, 4));
        const size_t name = get(data, at + 12, 1);
        at += kRobotBytes;
        if (bodyBytes < at + name) return std::nullopt;
        r.nickname = data.substr(at, name);
        at += name;
        t.robots.push_back(r);
    }
    // The robots must use up the body exactly; leftover bytes refuse the ticket.
    if (at != bodyBytes) return std::nullopt;
    return t;
}

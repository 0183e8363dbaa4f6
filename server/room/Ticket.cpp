#include "room/Ticket.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <fstream>
#include <iterator>

#include "Log.h"
#include "lobby/Credential.h"

namespace {
constexpr size_t kKeyBytes = 32;
constexpr size_t kBodyBytes = 4 + 4 + 4 + 8;
constexpr size_t kMacBytes = 16;  // HMAC-SHA256 cut to 128 bits

void put(std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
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
    if (key.size() < kMinKeyBytes) {
        error = "the ticket key file " + path + " holds fewer than " + std::to_string(kMinKeyBytes) + " bytes";
        return std::nullopt;
    }
    return TicketSigner(key);
}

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
    return body + mac(body);
}

std::optional<Ticket> TicketSigner::check(const std::string& data, int64_t nowMs) const {
    if (_key.empty() || data.size() != kBodyBytes + kMacBytes) return std::nullopt;
    const std::string body = data.substr(0, kBodyBytes);
    const std::string expected = mac(body);
    if (expected.size() != kMacBytes || CRYPTO_memcmp(expected.data(), data.data() + kBodyBytes, kMacBytes) != 0) {
        return std::nullopt;
    }
    Ticket t;
    t.userId = static_cast<int32_t>(get(data, 0, 4));
    t.roomId = static_cast<int32_t>(get(data, 4, 4));
    t.roomType = static_cast<int32_t>(get(data, 8, 4));
    t.expiresAtMs = static_cast<int64_t>(get(data, 12, 8));
    if (t.expiresAtMs < nowMs) return std::nullopt;
    return t;
}

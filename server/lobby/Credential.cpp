/*
 * Makes random credentials and checks them against salted SHA-256 hashes. hash and matches both go
 * through digest, so the salt and credential are combined in the same order on each side. Failures
 * come back as empty strings, which callers must test for.
 */
#include "lobby/Credential.h"

#include <sys/random.h>

#include <cerrno>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

namespace {
constexpr size_t kCredentialBytes = 16;  // 128 bits
constexpr size_t kSaltBytes = 16;
}  // namespace

bool Credential::randomBytes(void* out, size_t n) {
    auto* p = static_cast<unsigned char*>(out);
    // getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop goes
    // on until the buffer is full.
    while (n > 0) {
        const ssize_t got = getrandom(p, n, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

std::string Credential::issue() {
    unsigned char bytes[kCredentialBytes];
    if (!randomBytes(bytes, sizeof bytes)) return {};
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned char b : bytes) {
        text += kHex[b >> 4];
        text += kHex[b & 15];
    }
    return text;
}

std::string Credential::digest(const std::string& salt, const std::string& credential) {
    unsigned char out[SHA256_DIGEST_LENGTH];
    unsigned int size = 0;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // The chain stops at the first failure, and EVP_MD_CTX_free accepts a null context. The result
    // is 32 raw bytes, not hex text.
    const bool ok = ctx && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) &&
                    EVP_DigestUpdate(ctx, salt.data(), salt.size()) &&
                    EVP_DigestUpdate(ctx, credential.data(), credential.size()) && EVP_DigestFinal_ex(ctx, out, &size);
    EVP_MD_CTX_free(ctx);
    return ok ? std::string(reinterpret_cast<const char*>(out), size) : std::string();
}

CredentialHash Credential::hash(const std::string& credential) {
    CredentialHash h;
    h.salt.resize(kSaltBytes);
    if (!randomBytes(&h.salt[0], kSaltBytes)) return {};
    h.hash = digest(h.salt, credential);
    return h;
}

bool Credential::matches(const std::string& credential, const CredentialHash& stored) {
    // A failed digest is empty as well, so without this test it would match an empty stored hash.
    if (stored.hash.empty() || credential.empty()) return false;
    const std::string computed = digest(stored.salt, credential);
    return computed.size() == stored.hash.size() &&
           CRYPTO_memcmp(computed.data(), stored.hash.data(), computed.size()) == 0;
}

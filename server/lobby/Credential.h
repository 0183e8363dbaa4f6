// The credential of an account: issued once by the server (128 random bits from the operating system,
// sent to the client in RspPresence.password) and kept only as a salted SHA-256 hash. A hash of a secret
// that long needs no slow key derivation: guessing it is as hard as guessing the bits themselves.
#pragma once

#include <string>

#include "store/Account.h"

class Credential {
public:
    // A fresh credential as 32 lowercase hex digits; empty when the system has no randomness to give.
    static std::string issue();
    static CredentialHash hash(const std::string& credential);
    // Compared in constant time, so that answer times tell nothing about the stored hash.
    static bool matches(const std::string& credential, const CredentialHash& stored);
    // Bytes from the operating system's random source; false when it fails.
    static bool randomBytes(void* out, size_t n);

private:
    static std::string digest(const std::string& salt, const std::string& credential);
};

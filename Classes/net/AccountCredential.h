// The account credential the server issued at login, kept in the platform's protected credential storage
// under the name "password". Older installations kept it in the key-value store under the same key; such a
// value is moved into the protected storage the first time it is read, and removed from the store.
//
// The credential is a secret: nothing here writes it to the log, and callers must not either.
#pragma once

#include <string>

class AccountCredential {
public:
    // The platform's credential storage, reached through the bridge like every platform service.
    static constexpr const char* kStoreClass = "com/vell/util/VellCredentialStore";
    static constexpr const char* kReadMethod = "readCredential";
    // (name) -> the value, or null when the storage holds no entry of that name.
    static constexpr const char* kReadSignature = "(Ljava/lang/String;)Ljava/lang/String;";
    static constexpr const char* kWriteMethod = "writeCredential";
    // (name, value) -> whether the value is stored.
    static constexpr const char* kWriteSignature = "(Ljava/lang/String;Ljava/lang/String;)Z";
    static constexpr const char* kName = "password";
    // The key-value store key an older installation kept the credential under.
    static constexpr const char* kLegacyKey = "password";

    // The stored credential; empty when there is none.
    static std::string load();
    // Keeps value as the credential; false (with a log line that does not show it) when the storage
    // cannot keep it.
    static bool store(const std::string& value);
};

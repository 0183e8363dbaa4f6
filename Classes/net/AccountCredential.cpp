#include "net/AccountCredential.h"

#include <optional>

#include "engine/base/Log.h"
#include "engine/bridge/Bridge.h"
#include "engine/io/KeyValueStore.h"

namespace {

std::optional<std::string> readStored() {
    return engine::Bridge::getInstance()->callStaticStringMethod(AccountCredential::kStoreClass,
                                                                 AccountCredential::kReadMethod,
                                                                 AccountCredential::kReadSignature,
                                                                 {std::string(AccountCredential::kName)});
}

}  // namespace

std::string AccountCredential::load() {
    engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
    if (std::optional<std::string> stored = readStored()) {
        // A clear-text copy left over from an older build is dropped unread: the protected one wins.
        if (store->hasKey(kLegacyKey)) store->deleteValueForKey(kLegacyKey);
        return *stored;
    }

    if (!store->hasKey(kLegacyKey)) return std::string();
    const std::string legacy = store->getStringForKey(kLegacyKey);
    // Removed only once the protected storage holds it, so that a failed move loses nothing.
    if (AccountCredential::store(legacy)) store->deleteValueForKey(kLegacyKey);
    return legacy;
}

bool AccountCredential::store(const std::string& value) {
    std::optional<bool> kept = engine::Bridge::getInstance()->callStaticBooleanMethod(
        kStoreClass, kWriteMethod, kWriteSignature, {std::string(kName), value});
    if (kept && *kept) return true;
    engine::log("the account credential could not be stored");
    return false;
}

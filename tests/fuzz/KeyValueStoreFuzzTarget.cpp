// Fuzz entry point for the key-value store: the input is the store's file as a crash, a full disk or a
// hand edit could leave it. Reading it never fails the game; whatever it held, a value set afterwards
// reads back byte for byte after a restart, and a file that is not a store is set aside, not lost.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"

using fuzzsupport::check;

namespace {

void setUp() {
    fuzzsupport::silenceLog();
    check(engine::FileUtils::getInstance()->setWritablePath(fuzzsupport::scratchDirectory()));
}

// Back to an empty directory, so that set-aside copies do not pile up over the run.
void clearScratch() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string& dir = fuzzsupport::scratchDirectory();
    for (const std::string& name : files->listFiles(dir)) files->removeFile(dir + name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (setUp(), true);
    (void)ready;
    const std::string input(reinterpret_cast<const char*>(data), size);
    engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
    const std::string path = fuzzsupport::scratchDirectory() + engine::KeyValueStore::kFileName;
    fuzzsupport::writeScratchFile(path, input);

    store->purge();
    store->getIntegerForKey("settingData", 0);
    store->getStringForKey("portraiturl", "");
    store->getDoubleForKey("ratio", 0.0);
    const bool setAside = !engine::FileUtils::getInstance()->isFileExist(path);
    if (setAside) {
        bool ok = false;
        const std::vector<uint8_t> kept = engine::FileUtils::getInstance()->getDataFromFile(
            path + engine::KeyValueStore::kCorruptSuffix, &ok);
        check(ok && std::string(kept.begin(), kept.end()) == input);
    }

    // The input's first bytes as a value, NULs and all.
    const std::string value = input.substr(0, 64);
    check(store->setStringForKey("fuzz", value));
    store->purge();
    check(store->getStringForKey("fuzz", "absent") == value);

    store->purge();
    clearScratch();
    return 0;
}

const char* fuzzName() { return "keyvaluestore"; }

size_t fuzzMaxInputSize() { return 4096; }

std::vector<std::string> fuzzSeeds() {
    return {
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><store><entry key=\"settingData\">101</entry>"
        "<entry key=\"portraiturl\">http://example.invalid/p.png?a=1&amp;b=2</entry>"
        "<entry key=\"blob\" encoding=\"hex\">00ff41</entry><entry key=\"empty\"/></store>",
        "<store><entry key=\"settingData\">101</entry>",
        std::string("\0\x01garbage", 9),
        "<other/>",
    };
}

// Fuzz entry point for the common-strings parser: the input is a "setting.ini" or "robotname.txt" as a
// resource update could deliver it. The scan ends, reports nothing or one of its two problems, keeps no
// entry of a text that is not UTF-8, and every text it keeps is a piece of the input.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "engine/base/Ref.h"
#include "platform/CommStr.h"

using fuzzsupport::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CommStrTable table;
    const char* problem = CommStr::parseEntries(text, table);
    check(problem == nullptr || problem == CommStr::kNotUtf8 || problem == CommStr::kNoColon);
    if (problem == CommStr::kNotUtf8) check(table.empty());
    size_t total = 0;
    for (const auto& entry : table) {
        check(entry.get() != nullptr);
        const std::string& s = entry->getString();
        check(text.find(s) != std::string::npos);
        total += s.size();
    }
    check(total <= text.size());
    table.clear();
    // The entries were handed to the autorelease pool, which no frame drains here.
    engine::AutoreleasePool::getInstance().clear();
    return 0;
}

const char* fuzzName() { return "commstr"; }

size_t fuzzMaxInputSize() { return 8192; }

std::vector<std::string> fuzzSeeds() {
    std::vector<std::string> seeds = {
        fuzzsupport::resourceBytes("setting.ini"),
        fuzzsupport::resourceBytes("robotname.txt"),
        "\xEF\xBB\xBF" "1:Hello;\r\n2:World;\r\n",
        "4:;5:x;\t6:\\r\\nline;7:caf\xC3\xA9",
        "1:a;trailing words",
    };
    for (const std::string& seed : seeds) check(!seed.empty());
    return seeds;
}

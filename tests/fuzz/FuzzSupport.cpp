/*
 * Backs the shared helpers with plain file calls; a scratch directory or file that cannot be made
 * aborts the run through check().
 */
#include "FuzzSupport.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/base/Log.h"

namespace fuzzsupport {

const std::string& scratchDirectory() {
    static const std::string dir = [] {
        // mkdtemp rewrites the X's in place, hence the writable string; the slash added afterwards
        // lets callers append a bare file name.
        std::string pattern = (std::filesystem::temp_directory_path() / "snake-fuzz-XXXXXX").string();
        check(::mkdtemp(&pattern[0]) != nullptr);
        return pattern + "/";
    }();
    return dir;
}

void silenceLog() {
    engine::setLogSink([](const engine::LogLine&) {});
}

std::string resourceBytes(const std::string& relativePath, size_t limit) {
    std::ifstream in(std::string(SNAKE_FUZZ_RESOURCES) + "/" + relativePath, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.substr(0, limit);
}

void writeScratchFile(const std::string& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    check(file != nullptr);
    check(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
    // Closing flushes buffered bytes, so a full disk may only show here.
    check(std::fclose(file) == 0);
}

}  // namespace fuzzsupport

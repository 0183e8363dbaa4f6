// Particle files, each parsed once: rockets and trail effects make new systems from the same few files all
// match long. The file is still read each time (a small read next to the parse), and its bytes compared
// with those last parsed, so a file that a resource update rewrites is parsed again, however quickly.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/render/PropertyList.h"

namespace engine {

class ParticleFileCache {
public:
    static ParticleFileCache& getInstance();

    enum class Result { Parsed, Unreadable, Malformed };
    // The file's root value (valid until the next call), or null: Unreadable when the file cannot be read,
    // Malformed (with the parser's reason in `error`) when it is not a property list. `generation`, when
    // given, changes whenever the file's root is parsed again.
    const PlistValue* load(const std::string& fullPath, Result& result, std::string& error,
                           uint64_t* generation = nullptr);

    // Files parsed so far, for tests and measurements.
    uint64_t parseCount() const { return _parseCount; }
    void clear() { _entries.clear(); }

private:
    struct Entry {
        std::vector<uint8_t> bytes;
        bool parsed = false;
        PlistValue root;
        std::string error;
        uint64_t generation = 0;
    };
    std::map<std::string, Entry> _entries;
    std::vector<uint8_t> _reading;  // as large as the largest file read so far
    uint64_t _parseCount = 0;
};

}  // namespace engine

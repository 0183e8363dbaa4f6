/*
 * Reads the file into a shared buffer on each load, reparses into its map entry only when the
 * bytes differ, and returns a pointer into that entry.
 */
#include "engine/render/ParticleFileCache.h"

#include "engine/render/ResourceReader.h"

namespace engine {

ParticleFileCache& ParticleFileCache::getInstance() {
    static ParticleFileCache cache;
    return cache;
}

const PlistValue* ParticleFileCache::load(const std::string& fullPath, Result& result, std::string& error,
                                          uint64_t* generation) {
    if (!ResourceReader::read(fullPath, _reading)) {
        // A file that becomes readable again is then parsed afresh, under a new generation.
        _entries.erase(fullPath);
        // `error` and `generation` keep the caller's values here.
        result = Result::Unreadable;
        return nullptr;
    }
    Entry& entry = _entries[fullPath];
    // Empty bytes also mark a new entry.
    if (entry.bytes.empty() || entry.bytes != _reading) {
        // Copied, not swapped: the reading buffer keeps its storage, so that reading any file parsed
        // before allocates nothing.
        entry.bytes = _reading;
        entry.root = PlistValue();
        entry.error.clear();
        entry.parsed = PropertyList::parse(std::string(entry.bytes.begin(), entry.bytes.end()), entry.root, entry.error);
        if (!entry.parsed) entry.root = PlistValue();
        ++_parseCount;
        // The count spans all paths: files A, B, then a changed A get 1, 2, 3.
        entry.generation = _parseCount;
    }
    if (generation) *generation = entry.generation;
    result = entry.parsed ? Result::Parsed : Result::Malformed;
    error = entry.error;
    return entry.parsed ? &entry.root : nullptr;
}

}  // namespace engine

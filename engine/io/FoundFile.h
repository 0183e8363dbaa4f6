// A file found by name through the search rules, remembered for callers that ask for the same name again and
// again (a sheet per spawn, a sound per kill): the name is looked up again only when the search rules change
// or the file found is no longer a file, so a repeated ask costs one stat and allocates nothing. A name that
// is not found is looked up on every ask, so a file added later is seen.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

class FoundFile {
public:
    // Brings the remembered file up to date for `name`; false (and an empty path) when nothing matches.
    bool refresh(const std::string& name);
    const std::string& path() const { return _path; }
    // The found file's size in bytes and modification time (ns since the epoch), as the last refresh read them.
    long long size() const { return _size; }
    int64_t modified() const { return _modified; }

private:
    bool statFound();

    std::string _path;
    uint64_t _lookupGeneration = 0;
    bool _found = false;
    long long _size = -1;
    int64_t _modified = 0;
};

}  // namespace engine

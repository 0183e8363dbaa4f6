// A fresh directory of a test's own, removed with everything in it when the object goes. Every suite makes
// its scratch directories through this, so that no test writes into a shared place or leaves files behind.
#pragma once

#include <string>

namespace testsupport {

class TempDir {
public:
    // A new directory named `prefix` plus a unique ending, inside `parent` (default: the system's temporary
    // directory). A failure to make it fails the running test and leaves path() empty.
    explicit TempDir(const std::string& prefix = "snake-test", const std::string& parent = std::string());
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Without a trailing slash.
    const std::string& path() const { return _path; }
    // path() + "/" + name.
    std::string file(const std::string& name) const { return _path + "/" + name; }

private:
    std::string _path;
};

}  // namespace testsupport

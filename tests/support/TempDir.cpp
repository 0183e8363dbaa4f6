/*
 * Makes a uniquely named directory with mkdtemp() and keeps its path; _path stays empty on
 * failure, and the destructor then removes nothing.
 */
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace testsupport {

TempDir::TempDir(const std::string& prefix, const std::string& parent) {
    std::filesystem::path base =
        parent.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(parent);
    std::string pattern = (base / (prefix + "-XXXXXX")).string();
    if (!::mkdtemp(&pattern[0])) {
        ADD_FAILURE() << "cannot create a temporary directory in " << base;
        return;
    }
    _path = pattern;
}

TempDir::~TempDir() {
    if (_path.empty()) return;
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
}

}  // namespace testsupport

// Small pieces the engine-side fuzz targets share: a failed check that stops the run as a sanitizer would,
// a scratch directory made once per program, and seed files read from the asset tree.
#pragma once

#include <cstdlib>
#include <string>

namespace fuzzsupport {

// Stops the run the way a sanitizer would, so that the driver saves the input that caused it.
inline void check(bool condition) {
    if (!condition) abort();
}

// A fresh directory under the system's temporary directory, made on first use and kept for the run.
const std::string& scratchDirectory();
// Silences the engine's log: every rejected input writes a line, which would only bury a real report.
void silenceLog();
// The bytes of a file of the asset tree ("" when it cannot be read), at most `limit` of them.
std::string resourceBytes(const std::string& relativePath, size_t limit = std::string::npos);
// Writes bytes to path without syncing (a scratch file, rewritten for every input).
void writeScratchFile(const std::string& path, const std::string& bytes);

}  // namespace fuzzsupport

// The fenced block of README.md that opens with a program's synopsis line ("snake [options]"), up to its
// closing fence: the tests hold it against the program's --help text.
#pragma once

#include <string>

namespace testsupport {

// The block's lines, each with its line end; empty when README.md or the synopsis is missing.
std::string readmeSynopsis(const std::string& synopsisLine);

}  // namespace testsupport

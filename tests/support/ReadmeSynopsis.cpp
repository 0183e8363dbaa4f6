/*
 * Copies README.md from the first line equal to the given synopsis, that line included, up to the
 * closing fence.
 */
#include "ReadmeSynopsis.h"

#include <fstream>

namespace testsupport {

std::string readmeSynopsis(const std::string& synopsisLine) {
    std::ifstream in(std::string(SNAKE_SOURCE_DIR) + "/README.md");
    std::string line;
    std::string block;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!inside && line == synopsisLine) {
            inside = true;
        } else if (inside && line == "```") {
            break;
        }
        if (inside) block += line + "\n";
    }
    // Without a closing fence the block runs to the end.
    return block;
}

}  // namespace testsupport

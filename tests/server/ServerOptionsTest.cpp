// The README's synopsis of snake-server is the program's own --help text.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "ServerOptions.h"

TEST(ServerOptionsTest, TheReadmeListsTheOptionsAsTheHelpDoes) {
    std::ifstream in(std::string(SNAKE_SOURCE_DIR) + "/README.md");
    ASSERT_TRUE(in) << "README.md not found";
    std::string line;
    std::string block;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!inside && line == "snake-server [options]") {
            inside = true;
        } else if (inside && line == "```") {
            break;
        }
        if (inside) block += line + "\n";
    }
    ASSERT_FALSE(block.empty()) << "no \"snake-server [options]\" block in README.md";
    EXPECT_EQ("usage: " + block, ServerOptions::usage());
}

// The README's synopsis of snake-server is the program's own --help text.
#include <gtest/gtest.h>

#include "ReadmeSynopsis.h"
#include "ServerOptions.h"

TEST(ServerOptionsTest, TheReadmeListsTheOptionsAsTheHelpDoes) {
    const std::string block = testsupport::readmeSynopsis("snake-server [options]");
    ASSERT_FALSE(block.empty()) << "no \"snake-server [options]\" block in README.md";
    EXPECT_EQ("usage: " + block, ServerOptions::usage());
}

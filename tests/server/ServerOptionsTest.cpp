// The command line of snake-server as the README gives it.
#include <gtest/gtest.h>

#include <fstream>

#include "ServerOptions.h"

namespace {

TEST(ServerOptionsTest, TheReadmeListsTheOptionsAsTheHelpDoes) {
    std::ifstream in(std::string(SNAKE_SOURCE_DIR) + "/README.md");
    ASSERT_TRUE(in) << "README.md not found";
    // The fenced block that opens with the program's synopsis, up to its closing fence.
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

TEST(ServerOptionsTest, TheStoreIsASqlitePathOrAPostgresUri) {
    struct Case {
        const char* value;
        bool ok;
    };
    const Case cases[] = {{"sqlite:/tmp/x.db", true}, {"postgresql://snake@127.0.0.1/snake", true},
                          {"postgres://snake@127.0.0.1/snake", true}, {"sqlite:", false},
                          {"redis://127.0.0.1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ServerOptions options;
        std::string error;
        EXPECT_EQ(options.parse({"--store", c.value}, error), c.ok) << error;
        EXPECT_EQ(options.store, c.ok ? c.value : "");
    }
    ServerOptions defaults;
    EXPECT_EQ(defaults.store, "") << "no --store: the SQLite file in the data directory";
}

}  // namespace

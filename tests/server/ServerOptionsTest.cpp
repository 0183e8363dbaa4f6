// The command line of snake-server as the README gives it.
#include <gtest/gtest.h>

#include "ReadmeSynopsis.h"
#include "ServerOptions.h"

namespace {

// The comparison is exact, so a change to an option's wording, order or spacing has to be made in
// the README and in the help together.
TEST(ServerOptionsTest, TheReadmeListsTheOptionsAsTheHelpDoes) {
    const std::string block = testsupport::readmeSynopsis("snake-server [options]");
    // An empty block stops the test here with its own message; going on would only report a long
    // text mismatch.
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
        // The option and its value go in as two separate arguments.
        EXPECT_EQ(options.parse({"--store", c.value}, error), c.ok) << error;
        // A refused value must not linger: after "sqlite:", which has no path, the store is still
        // empty.
        EXPECT_EQ(options.store, c.ok ? c.value : "");
    }
    ServerOptions defaults;
    EXPECT_EQ(defaults.store, "") << "no --store: the SQLite file in the data directory";
}

}  // namespace

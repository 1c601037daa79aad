// Where the saves go when no --data-dir is given.
#include <gtest/gtest.h>

#include "app/App.h"

TEST(DefaultDataDir, FollowsTheBaseDirectoryRulesAndNeverTheWorkingFolder) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* passwdHome;
        const char* expected;
    };
    const Case cases[] = {
        {"/x/data", "/h", "/p", "/x/data/pitgobbler"},
        {"/x/data", nullptr, "", "/x/data/pitgobbler"},
        // A relative or empty XDG_DATA_HOME counts as unset.
        {"rel/data", "/h", "/p", "/h/.local/share/pitgobbler"},
        {"", "/h", "/p", "/h/.local/share/pitgobbler"},
        // No usable HOME: the password database's home.
        {nullptr, nullptr, "/p", "/p/.local/share/pitgobbler"},
        {nullptr, "relhome", "/p", "/p/.local/share/pitgobbler"},
        {nullptr, "", "/p", "/p/.local/share/pitgobbler"},
        // Nothing usable at all: no data directory.
        {nullptr, nullptr, "", ""},
        {"rel", "rel", "relp", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " " + (c.home ? c.home : "(unset)") +
                     " " + c.passwdHome);
        EXPECT_EQ(app::defaultDataDir({c.xdg, c.home, c.passwdHome}), c.expected);
    }
}

#include "Platform/Files/UserFolders.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

TEST(XdgFolders, XdgVariablesWinWhenAbsolute)
{
    ScopedVariable home("HOME", "/home/ann");
    struct Case
    {
        const char* variable;
        std::string (*lookup)();
        const char* fallback;
    } cases[] = {
        {"XDG_DATA_HOME", Platform::XdgDataHome, "/home/ann/.local/share"},
        {"XDG_CONFIG_HOME", Platform::XdgConfigHome, "/home/ann/.config"},
        {"XDG_CACHE_HOME", Platform::XdgCacheHome, "/home/ann/.cache"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.variable);
        {
            ScopedVariable set(c.variable, "/srv/xdg/");
            EXPECT_EQ(c.lookup(), "/srv/xdg");
        }
        {
            ScopedVariable relative(c.variable, "relative/path");
            EXPECT_EQ(c.lookup(), c.fallback);
        }
        {
            ScopedVariable unset(c.variable, nullptr);
            EXPECT_EQ(c.lookup(), c.fallback);
        }
    }
}

TEST(XdgFolders, RuntimeAndTemporaryFoldersFallBack)
{
    ScopedVariable runtime("XDG_RUNTIME_DIR", nullptr);
    {
        ScopedVariable temporary("TMPDIR", "/var/tmp/x");
        EXPECT_EQ(Platform::TemporaryFolder(), "/var/tmp/x");
        EXPECT_EQ(Platform::XdgRuntimeDir(), "/var/tmp/x");
    }
    ScopedVariable temporary("TMPDIR", nullptr);
    EXPECT_EQ(Platform::TemporaryFolder(), "/tmp");
    ScopedVariable set("XDG_RUNTIME_DIR", "/run/user/1000");
    EXPECT_EQ(Platform::XdgRuntimeDir(), "/run/user/1000");
}

TEST(XdgFolders, SystemFoldersTakeTheFirstAbsoluteEntry)
{
    {
        ScopedVariable dirs("XDG_CONFIG_DIRS", "relative:/etc/one:/etc/two");
        EXPECT_EQ(Platform::XdgSystemConfigFolder(), "/etc/one");
    }
    ScopedVariable dirs("XDG_CONFIG_DIRS", nullptr);
    EXPECT_EQ(Platform::XdgSystemConfigFolder(), "/etc/xdg");
    ScopedVariable data("XDG_DATA_DIRS", nullptr);
    EXPECT_EQ(Platform::XdgSystemDataFolder(), "/usr/local/share");
}

TEST(XdgFolders, HomeComesFromThePasswordDatabaseWithoutHOME)
{
    ScopedVariable home("HOME", nullptr);
    struct passwd* entry = getpwuid(geteuid());
    std::string expected = entry && entry->pw_dir && entry->pw_dir[0] == '/' ? entry->pw_dir : "";
    while (expected.size() > 1 && expected.back() == '/')
        expected.pop_back();
    EXPECT_EQ(Platform::UserHomeFolder(), expected);
    ScopedVariable relative("HOME", "not/absolute");
    EXPECT_EQ(Platform::UserHomeFolder(), expected);
}

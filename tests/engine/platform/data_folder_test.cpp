#include "engine/platform/data_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>

#include "platform_test_support.h"

namespace {
namespace DataFolder = engine::DataFolder;
using platform_test::TempDir;

// Sets (or, with nullopt, removes) an environment variable and restores it afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = getenv(name)) old_ = old;
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DataFolderTest, ResolvePrefersOverrideThenAbsoluteXdgThenHome) {
    struct Case {
        std::string override;
        std::optional<std::string> xdg, home;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"given/dir", "/xdg", "/home/p", "given/dir"},
        {"", "/xdg", "/home/p", "/xdg/snack-sprint"},
        {"", "relative/xdg", "/home/p", "/home/p/.local/share/snack-sprint"},
        {"", "", "/home/p", "/home/p/.local/share/snack-sprint"},
        {"", std::nullopt, "/home/p", "/home/p/.local/share/snack-sprint"},
    };
    for (const Case& c : cases) {
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(DataFolder::Resolve(c.override), c.expected)
            << "override '" << c.override << "' xdg '" << c.xdg.value_or("<unset>") << "'";
    }
    ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
    ScopedEnv home("HOME", std::nullopt);  // falls back to the account's entry
    std::string resolved = DataFolder::Resolve("");
    EXPECT_FALSE(resolved.empty());
    EXPECT_NE(resolved.find("/.local/share/snack-sprint"), std::string::npos);
}

TEST(DataFolderTest, UseCreatesNestedFolderAndRemembersItAbsolute) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(DataFolder::Use(dir.File("a/b/c/"), &error)) << error;
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("a/b/c")));
    EXPECT_EQ(DataFolder::Path(), dir.File("a/b/c"));
    EXPECT_EQ(DataFolder::File("prefs.json"), dir.File("a/b/c/prefs.json"));

    platform_test::WriteBytes(dir.File("plain"), "x");
    EXPECT_FALSE(DataFolder::Use(dir.File("plain/sub"), &error));
    EXPECT_NE(error.find("plain"), std::string::npos);
    EXPECT_FALSE(DataFolder::Use("", &error));
    EXPECT_EQ(DataFolder::Path(), dir.File("a/b/c"));  // the failed calls changed nothing
}

}  // namespace

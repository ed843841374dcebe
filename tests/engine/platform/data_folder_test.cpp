/*
 * Checks how the data folder is chosen, created and locked. The chosen folder is process-wide
 * state: Use sets it, and Path, File and Lock then work on it without being told which folder, so
 * Use has to come first. Resolve takes its answer from its argument and the environment, which the
 * tests change through a scoped helper. The lock test forks a second process, because a second
 * Lock in the same process succeeds.
 */
#include "engine/platform/data_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

#include "platform_test_support.h"

namespace {
namespace DataFolder = engine::DataFolder;
using platform_test::TempDir;

// Sets (or, with nullopt, removes) an environment variable and restores it afterwards.
class ScopedEnv {
public:
    // The old value is copied into a string because the pointer from getenv may stop being valid
    // once setenv or unsetenv runs. The name is kept as a bare pointer, so it must outlive the
    // object; the callers pass literals.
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
    // An empty override counts as none given. A relative or empty XDG value is skipped like an
    // unset one, so "relative/xdg" with home "/home/p" ends at the path under /home/p.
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
    // The trailing slash must not survive: Path is expected to end in "a/b/c", so that File adds
    // exactly one separator.
    ASSERT_TRUE(DataFolder::Use(dir.File("a/b/c/"), &error)) << error;
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("a/b/c")));
    EXPECT_EQ(DataFolder::Path(), dir.File("a/b/c"));
    EXPECT_EQ(DataFolder::File("prefs.json"), dir.File("a/b/c/prefs.json"));

    // A regular file where a parent folder is needed makes the creation fail, whichever user runs
    // the test.
    platform_test::WriteBytes(dir.File("plain"), "x");
    EXPECT_FALSE(DataFolder::Use(dir.File("plain/sub"), &error));
    EXPECT_NE(error.find("plain"), std::string::npos);
    EXPECT_FALSE(DataFolder::Use("", &error));
    EXPECT_EQ(DataFolder::Path(), dir.File("a/b/c"));  // the failed calls changed nothing
}

TEST(DataFolderTest, OneProcessHoldsAFolderAtATime) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(DataFolder::Use(dir.Path(), &error)) << error;
    platform_test::WriteBytes(dir.File("prefs.json.tmp-99999-3"), "left by a killed writer");
    platform_test::WriteBytes(dir.File("prefs.json"), "{}");

    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    // The fork comes after Use, so the child inherits the chosen folder, and before the parent
    // takes the lock, so the child competes as a separate holder. The ready pipe reports its
    // result and the done pipe keeps it alive, still holding the lock.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {  // another game on the same folder
        std::string e;
        char c = DataFolder::Lock(&e) ? 'y' : 'n';
        if (write(ready[1], &c, 1) != 1 || read(done[0], &c, 1) != 1) _exit(3);
        // _exit skips destructors and the rest of the test run; a normal return would let the
        // child's copy of dir delete the folder under the parent.
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"prefs.json"});  // the stale temp went with the lock

    EXPECT_FALSE(DataFolder::Lock(&error));
    EXPECT_NE(error.find(dir.Path()), std::string::npos) << error;
    EXPECT_NE(error.find("in use by another running game"), std::string::npos) << error;

    // A byte is sent instead of closing the pipe, since the child has its own copy of the write
    // end and would not see end of file.
    ASSERT_EQ(write(done[1], "x", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(DataFolder::Lock(&error)) << error;  // free again once that process ended
    EXPECT_TRUE(DataFolder::Lock(&error)) << "taking it again is a no-op";
    for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

}  // namespace

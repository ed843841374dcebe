#include "engine/platform/browser.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <thread>

#include "engine/platform/web_url.h"
#include "platform_test_support.h"

namespace {
using namespace std::chrono_literals;
using platform_test::ErrorLog;
using platform_test::TempDir;

class ScopedPath {
public:
    explicit ScopedPath(const std::string& value) : old_(getenv("PATH") ? getenv("PATH") : "") {
        setenv("PATH", value.c_str(), 1);
    }
    ~ScopedPath() { setenv("PATH", old_.c_str(), 1); }

private:
    std::string old_;
};

// A stand-in xdg-open that records its arguments, first on the PATH for the object's lifetime.
class RecordingOpener {
public:
    RecordingOpener() : record_(bin_.File("opened")), path_(bin_.Path() + ":/usr/bin:/bin") {
        platform_test::WriteBytes(bin_.File("xdg-open"),
                                  "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" + record_ + ".part\"\n"
                                  "mv \"" + record_ + ".part\" \"" + record_ + "\"\n");
        std::filesystem::permissions(bin_.File("xdg-open"), std::filesystem::perms::owner_all);
    }
    // "<argument count>|<first argument>" once the opener has run.
    std::string Opened() const {
        auto end = std::chrono::steady_clock::now() + 10s;
        while (!std::filesystem::exists(record_) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(10ms);
        return platform_test::ReadBytes(record_);
    }

private:
    TempDir bin_;
    std::string record_;
    ScopedPath path_;
};

TEST(BrowserTest, RefusesAddressesThatAreNotPlainWebUrls) {
    TempDir empty;
    ScopedPath path(empty.Path());  // even a wrongly accepted address could not start anything
    for (const std::string& url : std::vector<std::string>{"", "file:///etc/passwd", "javascript:alert(1)", "mailto:a@b.c",
                                  "--help", "-https://x", " https://x", "https://x y", "https://x\n",
                                  std::string("https://x\0y", 11), "https://x\x7f", "http://",
                                  "https://", "http:///a", "https://é.example/",
                                  "https://x/" + std::string(engine::kMaxUrlBytes, 'a')}) {
        ErrorLog log;
        EXPECT_FALSE(engine::Browser::OpenUrl(url)) << url;
        EXPECT_TRUE(log.Mentions("refused")) << url;
    }
    for (const std::string url : {"https://example.org/privacy", "HTTP://Example.org", "http://a:8080/?q=1#x"})
        EXPECT_TRUE(engine::IsWebUrl(url)) << url;
}

TEST(BrowserTest, MissingOpenerIsReported) {
    TempDir empty;
    ScopedPath path(empty.Path());
    ErrorLog log;
    EXPECT_FALSE(engine::Browser::OpenUrl("https://example.org/"));
    EXPECT_TRUE(log.Mentions("xdg-open"));
}

// The address arrives as one untouched argument (no shell) and the launcher leaves no child behind.
TEST(BrowserTest, PassesTheAddressAsOneArgumentAndLeavesNoChild) {
    RecordingOpener opener;
    const std::string url = "https://example.org/a;b$(touch%20x)'&c=`id`|d";
    ASSERT_TRUE(engine::Browser::OpenUrl(url));
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);  // no child, not even a zombie
    EXPECT_EQ(errno, ECHILD);
    EXPECT_EQ(opener.Opened(), "1|" + url);
}

// A shipped page opens by the file address of its real path, whatever its folder is called; what is
// not a file is refused before anything starts.
TEST(BrowserTest, OpensAFileByItsEncodedRealAddressAndRefusesWhatIsNoFile) {
    TempDir pages;
    std::filesystem::create_directories(pages.File("Snack Sprint/legal"));
    platform_test::WriteBytes(pages.File("Snack Sprint/legal/policy $1;'é.html"), "<html></html>");
    {
        TempDir empty;
        ScopedPath path(empty.Path());
        for (const std::string& bad : {pages.File("missing.html"), pages.File("Snack Sprint"), std::string()}) {
            ErrorLog log;
            EXPECT_FALSE(engine::Browser::OpenFile(bad)) << bad;
            EXPECT_TRUE(log.Mentions("refused")) << bad;
        }
    }
    RecordingOpener opener;
    ASSERT_TRUE(engine::Browser::OpenFile(pages.File("Snack Sprint/legal/../legal/policy $1;'é.html")));
    const std::string real = std::filesystem::canonical(pages.Path()).string();
    EXPECT_EQ(opener.Opened(), "1|" + engine::FileUrl(real) + "/Snack%20Sprint/legal/policy%20%241%3B%27%C3%A9.html");
    EXPECT_EQ(engine::FileUrl("/a b/c-d_e.f~g"), "file:///a%20b/c-d_e.f~g");
}

}  // namespace

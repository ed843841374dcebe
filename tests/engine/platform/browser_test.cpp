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

// A stand-in xdg-open that records its arguments: shows the address arrives as one untouched
// argument (no shell) and the launcher leaves no child behind.
TEST(BrowserTest, PassesTheAddressAsOneArgumentAndLeavesNoChild) {
    TempDir bin;
    const std::string record = bin.File("opened");
    platform_test::WriteBytes(bin.File("xdg-open"),
                              "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" + record + ".part\"\n"
                              "mv \"" + record + ".part\" \"" + record + "\"\n");
    std::filesystem::permissions(bin.File("xdg-open"), std::filesystem::perms::owner_all);
    ScopedPath path(bin.Path() + ":/usr/bin:/bin");
    const std::string url = "https://example.org/a;b$(touch%20x)'&c=`id`|d";
    ASSERT_TRUE(engine::Browser::OpenUrl(url));
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);  // no child, not even a zombie
    EXPECT_EQ(errno, ECHILD);
    auto end = std::chrono::steady_clock::now() + 10s;
    while (!std::filesystem::exists(record) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(platform_test::ReadBytes(record), "1|" + url);
}

}  // namespace

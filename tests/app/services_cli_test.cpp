// The services' options of the executable: --ads and --remote-config, run headless with the ad
// showcase scene and a scripted click on the close control.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/test_world.h"

namespace {
const std::string kBinary = std::string(SNACK_BINARY_DIR) + "/app/snack-sprint";

// Runs the program through a shell, with stderr folded into stdout by 2>&1 so that usage text and
// error messages land in the same string. The pipe is read until fread returns 0, and pclose then
// yields the exit status. The code is -1 when the pipe cannot be opened or the process ended
// without a normal exit, for example on a signal, so a crash cannot pass for exit code 0 or 2.
std::pair<int, std::string> Launch(const std::string& args) {
    std::string output;
    FILE* p = popen((kBinary + " " + args + " 2>&1").c_str(), "r");
    if (!p) return {-1, ""};
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, p)) output.append(buf, n);
    int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// Parses with exceptions turned off: a missing or malformed file gives a discarded value instead
// of a parse exception.
nlohmann::json State(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return nlohmann::json::parse(s.str(), nullptr, false);
}

TEST(ServicesCli, BadServiceOptionsPrintUsageAndExit2) {
    for (const char* args : {"--ads", "--ads fill=2", "--ads speed=1", "--ads fail=0.5", "--ads latency=x",
                             "--remote-config", "--remote-config ''"}) {
        auto [code, output] = Launch(args);
        EXPECT_EQ(code, 2) << args;
        EXPECT_NE(output.find("usage: snack-sprint"), std::string::npos) << args;
    }
    auto [code, output] = Launch("--help");
    EXPECT_EQ(code, 0);
    EXPECT_NE(output.find("--ads SETTINGS"), std::string::npos);
    EXPECT_NE(output.find("--remote-config SRC"), std::string::npos);
}

TEST(ServicesCli, AdvertShowsClosesByAScriptedClickAndFailsWhenEveryLoadFails) {
    const std::string dir = test::MakeTempDir("services-cli");
    // The three runs share one state file, so each result has to be read before the next launch
    // overwrites it. Their data directories a, b and c are separate, so nothing saved by one run
    // reaches the next.
    const std::string common = " --headless --seed 3 --scene scenes/ad_showcase.json --state-out " + dir + "/s.json";
    // The showcase shows a rewarded video as soon as one has loaded (0.2 s start, 0.2 s load).
    auto [code, output] = Launch("--ads fill=1,latency=0.2,countdown=1 --seconds 1 --data-dir " + dir + "/a" + common);
    ASSERT_EQ(code, 0) << output;
    nlohmann::json ads = State(dir + "/s.json")["ads"];
    // These two are assertions because the coordinates read below exist only while an advert with
    // a close control is showing.
    ASSERT_EQ(ads["showing"], "rewarded_video") << ads.dump();
    ASSERT_TRUE(ads.contains("close"));
    const float x = ads["close"][0], y = ads["close"][1];

    // Watched to the end, then closed where the state said: paid once, and the next one shows.
    test::WriteFile(dir, "click.json",
                    "[{\"t\": 1.8, \"type\": \"down\", \"x\": " + std::to_string(x) + ", \"y\": " + std::to_string(y) +
                        "}, {\"t\": 1.85, \"type\": \"up\", \"x\": " + std::to_string(x) + ", \"y\": " +
                        std::to_string(y) + "}]");
    // The seed, scene and advert settings match the first run, so the close position found there
    // still holds. The advert shows at about 0.4 s and its countdown of 1 ends at about 1.4 s,
    // before the click at 1.8 s. The remaining 0.4 s leaves room for the next 0.2 s load, which
    // makes the second show.
    std::tie(code, output) = Launch("--ads fill=1,latency=0.2,countdown=1 --seconds 2.2 --input " + dir +
                                 "/click.json --data-dir " + dir + "/b" + common);
    ASSERT_EQ(code, 0) << output;
    ads = State(dir + "/s.json")["ads"];
    EXPECT_EQ(ads["rewards"], 1) << ads.dump();
    EXPECT_EQ(ads["shows"], 2) << ads.dump();

    // Three seconds is far longer than the 0.4 s a successful load needed above, so zero shows
    // means that loading failed and not that the run ended too soon.
    std::tie(code, output) = Launch("--ads fail=1,latency=0.2 --seconds 3 --data-dir " + dir + "/c" + common);
    ASSERT_EQ(code, 0) << output;
    ads = State(dir + "/s.json")["ads"];
    EXPECT_EQ(ads["started"], true);
    EXPECT_EQ(ads["rewardedAvailable"], false);
    EXPECT_EQ(ads["shows"], 0);
    EXPECT_FALSE(ads.contains("banner"));
}

}  // namespace

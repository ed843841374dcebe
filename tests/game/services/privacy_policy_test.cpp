// The policy page of the consent screen: a real page shipped with the game (the consent test opens
// it); an address that is neither a web page nor a shipped page opens nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/content/fields.h"
#include "engine/content/json.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/services/privacy_policy.h"
#include "support/game_test_world.h"
#include "tests/game/services/fake_browser.h"

namespace game {
namespace {

TEST(PrivacyPolicyTest, TheShippedPageSaysWhatTheGameKeepsAndWhere) {
    std::ifstream in(std::string(SNACK_ASSETS_DIR) + "/legal/privacy_policy.html");
    std::stringstream html;
    html << in.rdbuf();
    for (const char* part : {"<html", "privacy policy", "~/.local/share/snack-sprint", "prefs.json", "analytics/",
                             "delete its data folder"})
        EXPECT_NE(html.str().find(part), std::string::npos) << part;
}

TEST(PrivacyPolicyTest, AnAddressThatIsNeitherAWebPageNorAShippedPageOpensNothing) {
    test::GameTestWorld world;
    services_test::FakeBrowser browser;
    for (const char* address : {"legal/missing.html", "../assets/legal/privacy_policy.html", "scenes/startup.json",
                                "file:///etc/passwd", "/etc/passwd", "--help", ""}) {
        SCOPED_TRACE(address);
        auto* policy = world->CreateEntity("Policy")->AddComponent<OpenPrivacyPolicyButton>();
        engine::ReadContext ctx("test");
        engine::Json fields = {{"_urlAndroid", address}};
        engine::Fields f(ctx, fields);
        policy->Reflect(f);
        int said = 0;
        int token = engine::Log::AddListener([&](engine::LogLevel level, std::string_view text) {
            said += level == engine::LogLevel::Error && text.find("privacy policy") != std::string_view::npos;
        });
        policy->OnClick();
        engine::Log::RemoveListener(token);
        EXPECT_EQ(said, 1) << "one line says why";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // time enough for a wrongly started browser
    EXPECT_TRUE(browser.Opened().empty());
}

}  // namespace
}  // namespace game

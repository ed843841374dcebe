// The policy page of the consent screen: shipped with the game and opened by its file address in a
// stand-in browser; an address that is neither a web page nor a shipped page opens nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/content/fields.h"
#include "engine/core/world.h"
#include "engine/platform/web_url.h"
#include "engine/platform/platform_test_support.h"
#include "engine/ui/button.h"
#include "game/saves/saves.h"
#include "game/services/privacy_policy.h"
#include "support/game_test_world.h"

namespace game {
namespace {

TEST(PrivacyPolicyTest, TheConsentScreenOpensTheShippedPageByItsFileAddress) {
    test::GameTestWorld world;
    ASSERT_TRUE(world->LoadScene(0));
    world.Frames(5);
    engine::Entity* button = world->Find("Canvas/Privacy/Window/PolicyButton");
    ASSERT_NE(button, nullptr);
    platform_test::RecordingOpener browser;
    button->GetComponent<engine::Button>()->Press();
    const std::string page = std::filesystem::canonical(std::string(SNACK_ASSETS_DIR) + "/legal/privacy_policy.html");
    EXPECT_EQ(browser.Opened(), "1|" + engine::FileUrl(page));
    EXPECT_EQ(Saves::PrivacyPolicy().Value(), 0) << "reading the policy is not accepting it";
    const std::string html = platform_test::ReadBytes(page);
    for (const char* part : {"<html", "privacy policy", "~/.local/share/snack-sprint", "prefs.json", "analytics/"})
        EXPECT_NE(html.find(part), std::string::npos) << part;
}

TEST(PrivacyPolicyTest, AnAddressThatIsNeitherAWebPageNorAShippedPageOpensNothing) {
    test::GameTestWorld world;
    platform_test::RecordingOpener browser;
    for (const char* address : {"legal/missing.html", "../assets/legal/privacy_policy.html", "scenes/startup.json",
                                "file:///etc/passwd", "/etc/passwd", "--help", ""}) {
        SCOPED_TRACE(address);
        auto* policy = world->CreateEntity("Policy")->AddComponent<OpenPrivacyPolicyButton>();
        engine::ReadContext ctx("test");
        engine::Json fields = {{"_urlAndroid", address}};
        engine::Fields f(ctx, fields);
        policy->Reflect(f);
        platform_test::ErrorLog log;
        policy->OnClick();
        EXPECT_TRUE(log.Mentions("privacy policy")) << "said why";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // time enough for a wrongly started opener
    EXPECT_FALSE(browser.Ran());
}

}  // namespace
}  // namespace game

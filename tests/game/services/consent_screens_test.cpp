// The rate request and the internet warning on the real panels, with a probe address that is
// refused at once (no network is touched).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/core/world.h"
#include "engine/platform/web_url.h"
#include "engine/services/services_system.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "game/core/saves/saves.h"
#include "game/services/rate_us_panel.h"
#include "game/services/warning_internet_panel.h"
#include "game/ui/ui.h"
#include "support/game_services.h"
#include "support/game_test_world.h"
#include "support/local_http_server.h"
#include "tests/game/services/fake_browser.h"

namespace game {
namespace {

using services_test::FakeBrowser;

// The game's assets with the connection probe asking `url`.
std::string AssetsProbing(const std::string& url) {
    // Makes a private copy of the assets in a temporary folder and changes the probe settings
    // there, so the real assets stay as they are. The address is pasted into the JSON unescaped,
    // so it must not contain quotes or backslashes.
    std::string d = test::MakeTempDir("consent-assets");
    std::filesystem::copy(SNACK_ASSETS_DIR, d, std::filesystem::copy_options::recursive);
    // Written after the copy, so that this file takes the place of the one copied from the assets.
    test::WriteFile(d, "settings/connection_probe.json",
                    R"({ "type": "ConnectionProbeSettings", "_url": ")" + url + R"(", "_timeoutSeconds": 2 })");
    return d;
}

std::string OfflineAssets() {
    // The copy is made on the first call and then shared by every later test of the process, which
    // saves copying all the assets for each one. Tests must therefore leave the folder's contents
    // unchanged.
    static const std::string dir = AssetsProbing("https://127.0.0.1:1/");
    return dir;
}

// Starts the game with consent already given and an offline probe, and hands each test a world
// that is resting on the start panel.
class ConsentScreensTest : public ::testing::Test {
protected:
    // The asset folder is an option of the world's constructor, so the altered copy has to exist
    // before SetUp runs.
    ConsentScreensTest() : world(test::TestWorldOptions{OfflineAssets()}) {}
    void SetUp() override {
        // Must come before the scene is loaded: without a saved consent the first scene shows the
        // consent window and goes no further.
        Saves::PrivacyPolicy().SetValue(1);
        ASSERT_TRUE(world->LoadScene(0));
        // The UI does not exist during the first steps, so the condition tests the instance before
        // asking for its panel. It gives up after 600 steps.
        ASSERT_TRUE(world->StepUntil(
            [] { return UI::Instance() && UI::Instance()->CurrentPanelId() == int(PanelId::StartPanel); }, 600));
    }
    RateUsPanel* OpenRate() {
        UI::Instance()->Open(PanelId::RateUs);
        return world->Find("Canvas/RateUs")->GetComponent<RateUsPanel>();
    }
    // A star counts as lit when its image shows the sprite named "star"; one with another sprite
    // or none at all adds 0. Stars are numbered from 1 to 5 in the scene.
    int LitStars() {
        int lit = 0;
        for (int i = 1; i <= 5; ++i) {
            auto& sprite = world->Find("Canvas/RateUs/Window/Stars/Star" + std::to_string(i))->GetComponent<engine::Image>()->sprite;
            lit += sprite && sprite->name == "star";
        }
        return lit;
    }
    engine::Button* Star(int i) {
        return world->Find("Canvas/RateUs/Window/Stars/Star" + std::to_string(i))->GetComponent<engine::Button>();
    }

    test::GameTestWorld world;
};

// Calls the panel's handler directly instead of pressing the buttons, to follow the stars and the
// confirm group through two ratings in a row.
TEST_F(ConsentScreensTest, StarsLightUpToThePressedOneAndNeverGoOut) {
    RateUsPanel* rate = OpenRate();
    ASSERT_NE(rate, nullptr);
    auto* confirm = world->Find("Canvas/RateUs/Window/Confirm")->GetComponent<engine::CanvasGroup>();
    // Nothing can be confirmed until a star has been chosen.
    EXPECT_FALSE(confirm->interactable);
    rate->OnClickStart(3);
    EXPECT_EQ(LitStars(), 3);
    EXPECT_FLOAT_EQ(confirm->alpha, 1);
    EXPECT_TRUE(confirm->interactable);
    // A lower rating after a higher one leaves the three stars lit, since pressing only ever adds
    // light.
    rate->OnClickStart(1);
    EXPECT_EQ(LitStars(), 3);
}

// Two stars count as a low rating, which starts the closing by itself, without the confirm button.
TEST_F(ConsentScreensTest, ALowRatingClosesAfterItsPauseAndIgnoresTheOtherControls) {
    OpenRate();
    Star(2)->Press();
    EXPECT_TRUE(world->Find("Canvas/RateUs")->GetComponent<RateUsPanel>()->Closing());
    Star(5)->Press();
    EXPECT_EQ(LitStars(), 2) << "ignored while closing";
    // The close button must not cut the pause short either, so the rate panel is still the current
    // one right after the press.
    world->Find("Canvas/RateUs/Window/CloseButton")->GetComponent<engine::Button>()->Press();
    EXPECT_EQ(UI::Instance()->CurrentPanelId(), int(PanelId::RateUs));
    // The two waits bracket the pause: after 0.6 seconds the panel is still open and after 0.8 in
    // total it has gone, so the length must lie between them.
    world.Seconds(0.6f);
    EXPECT_EQ(UI::Instance()->CurrentPanelId(), int(PanelId::RateUs));
    world.Seconds(0.2f);
    EXPECT_EQ(UI::Instance()->CurrentPanelId(), int(PanelId::StartPanel));
    EXPECT_EQ(world->Find("Canvas/RateUs"), nullptr);
}

TEST_F(ConsentScreensTest, AHighRatingOpensTheStorePageInTheBrowserAndGoesBack) {
    // Has to be in place before the confirm button is pressed, because the opener is looked up on
    // PATH at that moment.
    FakeBrowser browser;
    OpenRate();
    Star(4)->Press();
    EXPECT_EQ(LitStars(), 4);
    EXPECT_FALSE(world->Find("Canvas/RateUs")->GetComponent<RateUsPanel>()->Closing()) << "not a low rating";
    // With four stars the panel waits for this button, which opens the store page and goes back to
    // the start panel at once, with no pause.
    world->Find("Canvas/RateUs/Window/Confirm/ConfirmButton")->GetComponent<engine::Button>()->Press();
    EXPECT_EQ(browser.Opened(1), (std::vector<std::string>{"https://snack-sprint.example/store"}));
    EXPECT_EQ(UI::Instance()->CurrentPanelId(), int(PanelId::StartPanel));
}

TEST_F(ConsentScreensTest, WarningRetriesOneCheckAtATimeAndStaysWhileOffline) {
    // One completed level and the "block_game" setting together make the retry run a check; the
    // next test leaves the setting out and gets none.
    Saves::LevelComplete().SetValue(1);
    Saves::InternetGameCheck().SetValue("block_game");
    IPanel* panel = UI::Instance()->CreateSinglePanel(PanelId::WarningInternet);
    ASSERT_NE(panel, nullptr);
    auto* warning = panel->GetComponent<WarningInternetPanel>();
    // The lookup also gives null for an entity that is there but hidden, so null here means not
    // shown.
    engine::Entity* checking = world->Find("Canvas/WarningInternet/Checking");
    ASSERT_EQ(checking, nullptr) << "hidden until a retry";
    warning->OnClick();
    ASSERT_TRUE(warning->Checking());
    warning->OnClick();  // a second press joins the running check
    EXPECT_NE(world->Find("Canvas/WarningInternet/Checking"), nullptr);
    // The probe runs in real time while frames are stepped as fast as the machine allows, hence
    // the sleep. 400 rounds of 5 ms give it at least 2 seconds, the timeout written into the
    // settings, and the loop ends as soon as the check does.
    for (int i = 0; i < 400 && warning->Checking(); ++i) {
        world.Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(warning->Checking());
    EXPECT_EQ(world->Find("Canvas/WarningInternet/Checking"), nullptr);
    EXPECT_NE(world->Find("Canvas/WarningInternet"), nullptr) << "no connection: the warning stays";
}

TEST_F(ConsentScreensTest, WarningRetryDoesNothingWhenPlayIsAllowedOffline) {
    Saves::LevelComplete().SetValue(1);
    IPanel* panel = UI::Instance()->CreateSinglePanel(PanelId::WarningInternet);
    auto* warning = panel->GetComponent<WarningInternetPanel>();
    // The "block_game" value is not set in this test, so the press must not start a probe at all.
    warning->OnClick();
    EXPECT_FALSE(warning->Checking());
}

// The probe answered by a server on this machine: the warning goes and play goes on underneath.
TEST(InternetWarningTest, TheWarningGoesOnceTheProbeConnects) {
    // Answers with status 204 and an empty body. It is declared before the world, so it is
    // destroyed after it and stays reachable for as long as the game runs.
    test::LocalHttpServer server({204, ""});
    // The port is known only once the server is up, so this test needs an asset copy of its own
    // and cannot share the offline one.
    test::GameTestWorld world(test::TestWorldOptions{AssetsProbing("http://127.0.0.1:" + std::to_string(server.Port()) + "/")});
    Saves::PrivacyPolicy().SetValue(1);
    Saves::LevelComplete().SetValue(1);
    ASSERT_TRUE(world->LoadScene(0));
    ASSERT_TRUE(world->StepUntil([] { return UI::Instance() && UI::Instance()->CurrentPanelId() == int(PanelId::StartPanel); }, 600));
    // Set only once the start panel is up, so that the warning on screen is the one this test
    // creates.
    Saves::InternetGameCheck().SetValue("block_game");
    IPanel* panel = UI::Instance()->CreateSinglePanel(PanelId::WarningInternet);
    ASSERT_NE(panel, nullptr);
    auto* warning = panel->GetComponent<WarningInternetPanel>();
    warning->OnClick();
    // No frame has run since the press, so the check must still be going on; the connection
    // attempt does not hold up the caller.
    ASSERT_TRUE(warning->Checking());
    EXPECT_NE(world->Find("Canvas/WarningInternet/Checking"), nullptr) << "shown while the probe runs";
    // Waits for the panel itself to go rather than for the check to end, since closing the warning
    // is the result that matters.
    for (int i = 0; i < 400 && world->Find("Canvas/WarningInternet"); ++i) {
        world.Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(world->Find("Canvas/WarningInternet"), nullptr);
    // The warning was laid over the start panel, which has to be the current one once the warning
    // is gone.
    EXPECT_EQ(UI::Instance()->CurrentPanelId(), int(PanelId::StartPanel));
    // Shows that a real request reached the server and closed the warning. Only a minimum is set,
    // because the game may probe more than once.
    EXPECT_GE(server.Requests().size(), 1u);
}

// The consent window of a first start: the policy page opens in the browser, and accepting starts
// the game and the ad network, which waited for it.
TEST(PrivacyConsentTest, NothingStartsBeforeTheAcceptAndTheAcceptStartsTheGameAndTheAdverts) {
    // The browser and the quick adverts are set up ahead of the world, so both are ready when the
    // game first uses them.
    FakeBrowser browser;
    test::QuickAds ads({});
    test::GameTestWorld world;
    ASSERT_TRUE(world->LoadScene(0));
    world.Seconds(1);
    ASSERT_NE(world->Find("Canvas/Privacy/Window"), nullptr) << "the consent window is shown";
    // A full second has passed and the next scene is still not loaded, so the game is waiting for
    // the answer and not just slow to start.
    EXPECT_EQ(world->GetSceneByBuildIndex(1), nullptr);
    EXPECT_FALSE(engine::Services::Ads()->Started());
    EXPECT_FALSE(engine::Services::Ads()->Consent());
    world->Find("Canvas/Privacy/Window/PolicyButton")->GetComponent<engine::Button>()->Press();
    // The page shipped with the game, by the file address of wherever the game is.
    const std::string page = std::filesystem::canonical(std::string(SNACK_ASSETS_DIR) + "/legal/privacy_policy.html");
    // The expected address is built from the canonical path, with symbolic links and dots
    // resolved, so it does not depend on how the asset folder was written.
    EXPECT_EQ(browser.Opened(1), (std::vector<std::string>{engine::FileUrl(page)}));
    EXPECT_EQ(Saves::PrivacyPolicy().Value(), 0) << "reading the policy is not accepting it";
    world->Find("Canvas/Privacy/Window/AcceptButton")->GetComponent<engine::Button>()->Press();
    // The consent is saved within the press itself, before another frame runs; the start panel and
    // the ad network follow in later frames.
    EXPECT_EQ(Saves::PrivacyPolicy().Value(), 1);
    ASSERT_TRUE(world->StepUntil([] { return UI::Instance() && UI::Instance()->CurrentPanelId() == int(PanelId::StartPanel); }, 600));
    world.Seconds(0.5f);
    EXPECT_TRUE(engine::Services::Ads()->Consent());
    EXPECT_TRUE(engine::Services::Ads()->Started());
    // An available video shows that the network has gone on to load adverts after its start, not
    // merely been switched on.
    EXPECT_TRUE(engine::Services::Ads()->IsRewardedVideoAvailable());
}

}  // namespace
}  // namespace game

// The panel switcher on a small set of panel templates.
#include <gtest/gtest.h>

#include "engine/content/boot.h"
#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/core/saves/saves.h"
#include "game/ui/ui.h"
#include "support/game_test_world.h"

namespace game {

// Panel parts the switcher talks to.
class RecordingConsumer : public engine::Component, public IDataConsumer {
public:
    // Missing data is recorded as -1, so an open without data can be told from one that carried a
    // number.
    void SetData(const DataPtr& data) override { received.push_back(data ? data->GetData<int>() : -1); }
    std::vector<int> received;
};
class DestroyablePart : public engine::Component, public IDestroyable {
public:
    void Destroy() override { ++destroyed; }
    // Shared by every instance, so the count outlives the destroyed component; a test must zero it
    // before counting.
    static inline int destroyed = 0;
};
// Registration is what lets the templates below name these parts by their "type" string.
ENGINE_REGISTER_COMPONENT(RecordingConsumer);
ENGINE_REGISTER_COMPONENT(DestroyablePart);

namespace {

// The root starts inactive and takes `name`, which Shown looks up under Canvas, while `id` fills
// the Panel's "_id". `extra` is spliced in right after the Panel component, so it has to bring its
// own leading comma.
std::string PanelTemplate(const char* name, const char* id, const char* extra = "") {
    return std::string(R"({ "type": "Template", "root": { "name": ")") + name + R"(", "active": false,
        "components": [ { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
                        { "type": "Panel", "_id": ")" + id + "\" }" + extra + " ] } }";
}

// The folder is written on the first call and shared by all later tests in the process, so no test
// may change its files.
std::string Assets() {
    static const std::string dir = [] {
        std::string d = test::MakeTempDir("panel-assets");
        test::WriteFile(d, "panels/start.json", PanelTemplate("Start", "StartPanel", R"(, { "type": "RecordingConsumer" })"));
        test::WriteFile(d, "panels/store.json", PanelTemplate("Store", "Store"));
        test::WriteFile(d, "panels/play.json", PanelTemplate("Play", "GamePlayPanel"));
        test::WriteFile(d, "panels/lose.json", PanelTemplate("Lose", "LosePanel"));
        test::WriteFile(d, "panels/warning.json", PanelTemplate("Warning", "WarningInternet"));
        test::WriteFile(d, "panels/fade.json", PanelTemplate("Fade", "Fade", R"(, { "type": "DestroyablePart" })"));
        // Prize has no template in this list; the tests of a missing panel depend on that.
        test::WriteFile(d, "scenes/ui.json", R"({ "type": "Scene", "entities": [
            { "name": "Canvas", "components": [ { "type": "Canvas" },
              { "type": "UI", "_initPanelId": "StartPanel", "_prefabPanels": [
                {"asset": "panels/start.json"}, {"asset": "panels/store.json"}, {"asset": "panels/play.json"},
                {"asset": "panels/lose.json"}, {"asset": "panels/warning.json"}, {"asset": "panels/fade.json"} ] } ] } ] })");
        test::WriteFile(d, "build.json", R"({ "type": "BuildSettings", "scenes": ["scenes/ui.json"] })");
        return d;
    }();
    return dir;
}

class PanelSystemTest : public ::testing::Test {
protected:
    PanelSystemTest() : world(test::TestWorldOptions{Assets()}) {}
    // Loading happens here and not in the constructor because the ASSERT macros return from the
    // function, which a constructor does not allow. Index 0 is the single scene of build.json.
    void SetUp() override {
        ASSERT_TRUE(world->LoadScene(0));
        ui = UI::Instance();
        ASSERT_NE(ui, nullptr);
    }
    // Null covers both a hidden panel and one that does not exist. The tests lean on that: Store
    // is not found after Back, yet a later reopening yields the same entity.
    engine::Entity* Shown(const char* name) {
        engine::Entity* e = world->Find("Canvas/" + std::string(name));
        return e;
    }
    // Ids run from the bottom of the stack to the top, so the current panel is expected last.
    std::vector<int> Stack() {
        std::vector<int> ids;
        for (IPanel* p : ui->StackPanels()) ids.push_back(p->Id());
        return ids;
    }
    static int Id(PanelId id) { return int(id); }

    test::GameTestWorld world;
    UI* ui = nullptr;
};

TEST_F(PanelSystemTest, OpensTheInitialPanelAtCreation) {
    EXPECT_EQ(ui->CurrentPanelId(), Id(PanelId::StartPanel));
    EXPECT_NE(Shown("Start"), nullptr);
}

TEST_F(PanelSystemTest, OpeningHidesTheTopAndBackReturnsToThePanelBelow) {
    ui->Open(PanelId::Store);
    EXPECT_EQ(Shown("Start"), nullptr);
    EXPECT_NE(Shown("Store"), nullptr);
    EXPECT_EQ(Stack(), (std::vector<int>{Id(PanelId::StartPanel), Id(PanelId::Store)}));

    ui->Back();
    EXPECT_EQ(Shown("Store"), nullptr);
    EXPECT_NE(Shown("Start"), nullptr);
    EXPECT_EQ(Stack(), (std::vector<int>{Id(PanelId::StartPanel)}));
}

TEST_F(PanelSystemTest, ReopeningTheTopPanelShowsItOnceMoreWithTheNewData) {
    // The pointer is taken before the two opens so that a second instance would show up as a
    // different address.
    engine::Entity* first = Shown("Start");
    ui->Open(PanelId::StartPanel, std::make_shared<DataProvider>(7));
    ui->Open(PanelId::StartPanel, std::make_shared<DataProvider>(9));
    EXPECT_EQ(Shown("Start"), first) << "the same instance, not a second one";
    EXPECT_EQ(Stack(), (std::vector<int>{Id(PanelId::StartPanel)}));
    // No -1 comes before the 7, so the opening at creation must not have called SetData.
    EXPECT_EQ(first->GetComponent<RecordingConsumer>()->received, (std::vector<int>{7, 9}));
}

TEST_F(PanelSystemTest, HistoryKeepsThePanelOpenedBeforeTheCurrentOne) {
    ui->Open(PanelId::GamePlayPanel);
    ui->Open(PanelId::LosePanel);
    EXPECT_EQ(ui->GetPreviousPanelId(), Id(PanelId::GamePlayPanel));
    EXPECT_EQ(ui->CurrentPanelId(), Id(PanelId::LosePanel));
}

TEST_F(PanelSystemTest, OpeningAPanelFromTheStackPopsThePanelsAboveIt) {
    ui->Open(PanelId::GamePlayPanel);
    ui->Open(PanelId::LosePanel);
    // The stack is Start, GamePlay, Lose at this point; opening the middle one drops Lose and adds
    // no second GamePlay entry.
    ui->Open(PanelId::GamePlayPanel);
    EXPECT_EQ(Stack(), (std::vector<int>{Id(PanelId::StartPanel), Id(PanelId::GamePlayPanel)}));
    EXPECT_EQ(Shown("Lose"), nullptr);
}

TEST_F(PanelSystemTest, TemplatesAreInstantiatedOnceUnlessThePanelIsDestroyable) {
    ui->Open(PanelId::Store);
    engine::Entity* store = Shown("Store");
    // Start is at the bottom of the stack, so this takes Store off it. Store's hidden instance
    // must survive that for the pointer comparison to hold.
    ui->Open(PanelId::StartPanel);
    ui->Open(PanelId::Store);
    EXPECT_EQ(Shown("Store"), store);

    DestroyablePart::destroyed = 0;
    ui->Open(PanelId::Fade);
    // A Ref turns false once its entity is gone, where a raw pointer would dangle. It must be
    // taken while Fade is on screen, since Shown cannot find it afterwards.
    engine::Ref<engine::Entity> fade(Shown("Fade"));
    ui->Open(PanelId::StartPanel);
    // The counter and the Ref are checked after one frame, by when the removal must be complete.
    world.Frames(1);
    EXPECT_EQ(DestroyablePart::destroyed, 1);
    EXPECT_FALSE(fade) << "a destroyable panel goes after hiding";
    ui->Open(PanelId::Fade);
    EXPECT_NE(Shown("Fade"), nullptr) << "and is made anew";
}

TEST_F(PanelSystemTest, APanelDestroyedInTheStackIsMadeAgainFromItsTemplate) {
    ui->Open(PanelId::Store);
    engine::Ref<engine::Entity> store(Shown("Store"));
    ui->Open(PanelId::StartPanel);
    // Store is hidden by now, so it is reached through the Ref kept from when it was shown.
    world->Destroy(store.Get());
    world.Frames(1);
    ui->Open(PanelId::Store);
    EXPECT_NE(Shown("Store"), nullptr);
}

TEST_F(PanelSystemTest, AnIdWithoutPanelHidesTheCurrentOneAndShowsNothing) {
    ui->Open(PanelId::Prize);
    EXPECT_EQ(Shown("Start"), nullptr);
    // The stack still holds Start although it is hidden: a failed open changes what is on screen
    // but not the stack.
    EXPECT_EQ(Stack(), (std::vector<int>{Id(PanelId::StartPanel)}));
}

TEST_F(PanelSystemTest, SinglePanelsLeaveTheStackAlone) {
    IPanel* warning = ui->CreateSinglePanel(PanelId::WarningInternet);
    ASSERT_NE(warning, nullptr);
    EXPECT_TRUE(warning->PanelEntity().ActiveInHierarchy());
    EXPECT_NE(Shown("Start"), nullptr) << "the current panel stays beneath";
    EXPECT_EQ(ui->CurrentPanelId(), Id(PanelId::StartPanel));
    EXPECT_EQ(ui->ShownSinglePanels().size(), 1u);

    int errors = 0;
    // Each error adds 1 and other levels add 0. The listener captures a local by reference, so it
    // has to be removed before the test returns.
    int token = engine::Log::AddListener([&](engine::LogLevel l, std::string_view) { errors += l == engine::LogLevel::Error; });
    EXPECT_EQ(ui->CreateSinglePanel(PanelId::Prize), nullptr);
    engine::Log::RemoveListener(token);
    EXPECT_EQ(errors, 1);
}

}  // namespace
}  // namespace game

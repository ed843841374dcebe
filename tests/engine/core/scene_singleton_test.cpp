// The one component of a kind that others reach through Instance().
#include <gtest/gtest.h>

#include "engine/core/scene_singleton.h"
#include "engine/core/world.h"
#include "support/test_world.h"

using namespace engine;

namespace {
// What Instance() answered inside the last OnDestroy.
const void* g_seenAtTeardown = nullptr;

// Claims the slot in Awake and records whether it got it. The claim mode comes in through the
// constructor, whose arguments AddComponent passes on, so one type covers both keeping the first
// and taking over.
struct Manager : Component, SceneSingleton<Manager> {
    explicit Manager(Claim claim = Claim::KeepFirst) : claim_(claim) {}
    bool claimed = false;

protected:
    void Awake() override { claimed = ClaimInstance(this, claim_); }
    // Stored outside the component, because the component is gone by the time the test looks.
    void OnDestroy() override { g_seenAtTeardown = Instance(); }

private:
    Claim claim_;
};

// Makes no claim at all, so Instance() can only answer by searching the scene.
struct Table : Component, SceneSingleton<Table, SingletonLookup::FindInScene> {};
}  // namespace

TEST(SceneSingleton, FirstKeepsTheSlotUnlessTheNewcomerTakesOverAndTeardownReleasesIt) {
    test::TestWorld w({.bootContent = false});
    EXPECT_EQ(Manager::Instance(), nullptr);
    auto* first = w->CreateEntity("A")->AddComponent<Manager>();
    auto* second = w->CreateEntity("B")->AddComponent<Manager>();
    EXPECT_TRUE(first->claimed);
    EXPECT_FALSE(second->claimed);
    EXPECT_EQ(Manager::Instance(), first);

    auto* third = w->CreateEntity("C")->AddComponent<Manager>(Manager::Claim::TakeOver);
    EXPECT_TRUE(third->claimed);
    EXPECT_EQ(Manager::Instance(), third);

    w->Destroy(&third->GetEntity());
    EXPECT_EQ(Manager::Instance(), third) << "until the end of the frame it is still there";
    w.Frames(1);
    EXPECT_EQ(Manager::Instance(), nullptr) << "no release by hand, and no fallback to the others";

    // The slot is empty again, so a newcomer that would not push out a holder gets it, even though
    // the first two managers still exist.
    auto* fourth = w->CreateEntity("D")->AddComponent<Manager>();
    EXPECT_TRUE(fourth->claimed);
    w->DestroyImmediate(&fourth->GetEntity());
}

TEST(SceneSingleton, TeardownHooksNoLongerSeeIt) {
    test::TestWorld w({.bootContent = false});
    auto* m = w->CreateEntity("A")->AddComponent<Manager>();
    ASSERT_EQ(Manager::Instance(), m);
    // Any address that is not null will do: only an OnDestroy that ran and read null can turn it
    // into null.
    g_seenAtTeardown = &w;
    w->DestroyImmediate(&m->GetEntity());
    EXPECT_EQ(g_seenAtTeardown, nullptr) << "its own OnDestroy (and later hooks) already read null";
}

TEST(SceneSingleton, FindInSceneLooksUpAnUnclaimedOne) {
    test::TestWorld w({.bootContent = false});
    // Asked once before the component exists, so an empty answer must not be remembered for the
    // next lookup.
    EXPECT_EQ(Table::Instance(), nullptr);
    auto* t = w->CreateEntity("T")->AddComponent<Table>();
    EXPECT_EQ(Table::Instance(), t);
}

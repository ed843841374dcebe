// Pickups on the track: spawn points, food, coins, the run's food counter and the food treadmill.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/camera/dolly_cart.h"
#include "engine/content/assets.h"
#include "engine/content/json.h"
#include "engine/content/template.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/primitive_colliders.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "game/core/game_assets.h"
#include "game/core/game_events.h"
#include "game/core/saves/saves.h"
#include "game/growth/coin.h"
#include "game/growth/edible.h"
#include "game/growth/inventory_eat.h"
#include "game/growth/spawner_subject.h"
#include "game/growth/treadmill_eats.h"
#include "game/player/player_handler.h"
#include "support/analytics_events.h"
#include "support/game_services.h"
#include "support/game_test_world.h"

namespace {

using game::EatType;

// One row of the table that drives the spawn test: the kind set on a spawn point and the template
// it is authored in.
struct Kind {
    EatType type;
    const char* path;
};
// Every edible kind and its authored template, in the order of the game assets' table.
const std::vector<Kind>& Kinds() {
    static const std::vector<Kind> kinds = {
        {EatType::Coin, "edibles/coin.json"},           {EatType::Apple, "edibles/apple.json"},
        {EatType::Broccole, "edibles/broccoli.json"},   {EatType::BroccoleBig, "edibles/broccoli_big.json"},
        {EatType::Burger, "edibles/burger.json"},       {EatType::BurgerBig, "edibles/burger_big.json"},
        {EatType::Cake, "edibles/cake.json"},           {EatType::French_fries, "edibles/french_fries.json"},
        {EatType::Hotdog, "edibles/hotdog.json"},       {EatType::Cucumber, "edibles/cucumber.json"}};
    return kinds;
}

std::shared_ptr<const engine::Template> Load(const std::string& path) {
    auto t = engine::Assets::LoadTemplate(path);
    // A failed load reports its path, which tells apart the many assets loaded through this
    // helper.
    EXPECT_TRUE(t) << path;
    return t;
}

std::shared_ptr<const engine::Template> FromJson(const std::string& name, const engine::Json& root) {
    std::string error;
    // The root is wrapped in the envelope of a template asset, so a test can edit or write the
    // JSON and instantiate it without a file on disk.
    auto t = engine::Template::Create(name, {{"type", "Template"}, {"root", root}}, &error);
    // On failure the parser's own message is printed.
    EXPECT_TRUE(t) << error;
    return t;
}

// A world with the game assets in place and a segment to put spawn points on. A point turns into
// its pickup during a frame, so a test can set it up fully before stepping.
struct Track {
    test::GameTestWorld world;
    game::GameAssets* assets = nullptr;
    engine::Entity* segment = nullptr;

    Track() {
        assets = &world.PlaceGameAssets();
        segment = world->CreateEntity("Segment");
        segment->GetTransform().SetPosition({0, 0, 20});
        // The segment is moved and turned, so a pickup placed in local instead of world space, or
        // one that takes on the parent's rotation, would not match the expected pose.
        segment->GetTransform().SetEulerAngles({0, 30, 0});
    }

    game::SpawnerSubject* Point(EatType type, engine::Vec3 local = {1, 0.5f, 3}) {
        auto* e = world->CreateEntity("SpawnPoint", segment);
        e->GetTransform().SetLocalPosition(local);
        auto* point = e->AddComponent<game::SpawnerSubject>();
        point->SetEatType(type);
        return point;
    }
    // Searches by the interface, which finds coins and food alike.
    std::vector<game::ISubjects*> Pickups() const { return segment->GetComponentsInChildren<game::ISubjects>(); }
};

TEST(SpawnerSubjectTest, EachKindBecomesItsPickupAtThePointUnderItsParent) {
    for (const Kind& k : Kinds()) {
        SCOPED_TRACE(k.path);
        Track track;
        game::SpawnerSubject* point = track.Point(k.type);
        // Position and reference are taken before the frame, since the point is destroyed while it
        // runs. The Ref then reads as empty, where a raw pointer would dangle.
        const engine::Vec3 at = point->GetTransform().Position();
        engine::Ref<engine::Entity> pointEntity(&point->GetEntity());
        track.world.Frames(1);
        EXPECT_FALSE(pointEntity);
        auto pickups = track.Pickups();
        ASSERT_EQ(pickups.size(), 1u);
        EXPECT_EQ(pickups[0]->GetEatType(), k.type);
        // ISubjects gives no transform, so the pickup is cast across to its Component side to
        // reach one.
        auto& placed = dynamic_cast<engine::Component*>(pickups[0])->GetTransform();
        EXPECT_EQ(placed.Parent(), &track.segment->GetTransform());
        EXPECT_NEAR(engine::Math::Distance(placed.Position(), at), 0, 1e-4f);
        // The pickup stands unrotated in the world although its parent is turned by 30 degrees.
        EXPECT_NEAR(engine::Math::Angle(placed.Rotation(), engine::Quat{1, 0, 0, 0}), 0, 1e-3f);
    }
}

TEST(SpawnerSubjectTest, NoneStaysAndKindsWithoutATemplateOnlyRemoveThePoint) {
    Track track;
    // Cake remains a known kind, but its template is gone. Together with the value 42, which is no
    // listed kind, this covers both ways to find nothing to spawn.
    track.assets->Cake.reset();
    engine::Ref<engine::Entity> none(&track.Point(EatType::None)->GetEntity());
    engine::Ref<engine::Entity> unknown(&track.Point(static_cast<EatType>(42))->GetEntity());
    engine::Ref<engine::Entity> missing(&track.Point(EatType::Cake)->GetEntity());
    track.world.Frames(2);
    // None is the exception: its point is left in place, while the other two are removed without a
    // pickup.
    EXPECT_TRUE(none);
    EXPECT_FALSE(unknown);
    EXPECT_FALSE(missing);
    EXPECT_TRUE(track.Pickups().empty());

    // With the asset table itself gone, a kind that normally spawns must still just remove its
    // point.
    engine::World::Get().DestroyImmediate(&track.assets->GetEntity());
    engine::Ref<engine::Entity> orphan(&track.Point(EatType::Burger)->GetEntity());
    track.world.Frames(1);
    EXPECT_FALSE(orphan);
    EXPECT_TRUE(track.Pickups().empty());
}

TEST(EdibleTest, AuthoredFoodHasItsKindASignedAmountAndATrigger) {
    struct Food {
        const char* path;
        EatType type;
        int health;
    };
    // Diet food makes her smaller.
    for (Food f : {Food{"edibles/apple.json", EatType::Apple, -1}, Food{"edibles/broccoli.json", EatType::Broccole, -1},
                   Food{"edibles/broccoli_big.json", EatType::BroccoleBig, -3},
                   Food{"edibles/cucumber.json", EatType::Cucumber, -2}, Food{"edibles/burger.json", EatType::Burger, 1},
                   Food{"edibles/burger_big.json", EatType::BurgerBig, 3}, Food{"edibles/cake.json", EatType::Cake, 2},
                   Food{"edibles/french_fries.json", EatType::French_fries, 1},
                   Food{"edibles/hotdog.json", EatType::Hotdog, 2}}) {
        SCOPED_TRACE(f.path);
        // A fresh world for each food keeps the templates from meeting one another's triggers.
        test::GameTestWorld world;
        engine::Entity* e = engine::Instantiate(*Load(f.path));
        ASSERT_TRUE(e);
        auto* edible = e->GetComponent<game::Edible>();
        ASSERT_TRUE(edible);
        EXPECT_EQ(edible->GetEatType(), f.type);
        // The sign carries the effect: negative amounts slim her and positive ones make her grow.
        EXPECT_EQ(edible->Health(), f.health);
        auto* trigger = e->GetComponent<engine::Collider>();
        ASSERT_TRUE(trigger);
        EXPECT_TRUE(trigger->IsTrigger());
    }
}

TEST(EdibleTest, EatingPlaysTheEffectOnHerHidesTheFoodNextFrameAndReturnsTheAmount) {
    Track track;
    auto* heroine = track.world->CreateEntity("Player");
    heroine->AddComponent<game::PlayerHandler>();
    // She stands apart from the food, so the checks can tell the effect's parent from its
    // position.
    heroine->GetTransform().SetPosition({0, 0, 18});
    engine::Entity* food = engine::Instantiate(*track.assets->BigBurger, {0.5f, 0, 20}, engine::Quat{1, 0, 0, 0});
    auto* edible = food->GetComponent<game::Edible>();
    track.world.Frames(1);
    engine::Entity* model = food->GetTransform().Find("Model") ? &food->GetTransform().Find("Model")->GetEntity() : nullptr;
    // The model must exist, or the visibility checks below would read through a null pointer.
    ASSERT_TRUE(model);

    EXPECT_EQ(edible->TakeSubject(), 3);
    ASSERT_EQ(heroine->GetTransform().ChildCount(), 1u);
    engine::Entity& fx = heroine->GetTransform().GetChild(0).GetEntity();
    // The effect is her child, yet it starts at the food: x 0.5 and z 20, at a height of 0.4 * 1.6
    // = 0.64.
    EXPECT_NEAR(engine::Math::Distance(fx.GetTransform().Position(), {0.5f, 0.4f * 1.6f, 20}), 0, 1e-4f);
    auto* particles = fx.GetComponent<engine::ParticleSystem>();
    ASSERT_TRUE(particles);
    EXPECT_TRUE(particles->randomColor);
    EXPECT_FALSE(particles->colorGradient.colorKeys.empty());
    EXPECT_TRUE(model->ActiveSelf());  // still shown in the frame she eats it

    track.world.Frames(1);
    EXPECT_FALSE(model->ActiveSelf());
    // The collider goes off together with the model, so eaten food cannot be triggered again.
    EXPECT_FALSE(food->GetComponent<engine::Collider>()->Enabled());
    // The crumbs are cleaned up once they have flown.
    engine::Ref<engine::Entity> fxRef(&fx);
    // The Ref is read after the wait instead of `fx`, because that reference is no longer valid
    // once the effect is destroyed.
    track.world.Seconds(2.5f);
    EXPECT_FALSE(fxRef);
}

TEST(CoinTest, EveryCoinPaysExactlyOneWhateverItsAmount) {
    for (int health : {0, 3, -2}) {
        SCOPED_TRACE(health);
        test::GameTestWorld world;
        // A starting balance other than 0 shows that the coin adds to it: 7 becomes 8, whether the
        // amount is 0, 3 or -2.
        game::Saves::SoftCurrency().SetValue(7);
        engine::Json root = Load("edibles/coin.json")->Root();
        // Replaces the amount of the authored coin before it is instantiated. The index relies on
        // the coin component being second in the template's list.
        root["components"][1]["_health"] = health;
        engine::Entity* e = engine::Instantiate(*FromJson("coin_test.json", root));
        auto* coin = e->GetComponent<game::Coin>();
        ASSERT_TRUE(coin);
        // The amount is still returned to the caller; it has no influence on what is paid.
        EXPECT_EQ(coin->TakeSubject(), health);
        EXPECT_EQ(game::Saves::SoftCurrency().Value(), 8);
        EXPECT_EQ(coin->TakeSubject(), health);  // running through it again pays nothing
        EXPECT_EQ(game::Saves::SoftCurrency().Value(), 8);
        auto* model = &e->GetTransform().Find("Model")->GetEntity();
        EXPECT_TRUE(e->GetComponentInChildren<engine::ParticleSystem>()->IsPlaying());
        world.Frames(3);
        // Unlike food, which is hidden on the next frame, the coin stays visible for a moment
        // after the pickup. Three frames in it still shows, and 0.12 s later it is gone.
        EXPECT_TRUE(model->ActiveSelf());
        world.Seconds(0.12f);
        EXPECT_FALSE(model->ActiveSelf());
        EXPECT_TRUE(e->GetComponent<engine::Collider>()->Enabled());  // the trigger stays
    }
}

// The food events the analytics sender logged: "level_3 2/1" (burgers/broccoli), "complete 2/1".
std::vector<std::string> FoodEvents() {
    std::vector<std::string> out;
    for (const auto& e : test::LoggedEvents()) {
        const std::string name = e.value("name", "");
        const auto p = e.value("params", engine::AnalyticsParams::object());
        // A missing count reads as 0. The logged numbers are cut to whole ones, so they print as
        // "2" and not as a decimal.
        auto count = [&](const char* key) { return std::to_string(int(p.value(key, 0.0))); };
        // `rfind` at position 0 is a prefix test. The level start and finish events share the
        // prefix but carry no food, so they are excluded by name.
        if (name.rfind("level_", 0) == 0 && name != "level_start" && name != "level_finish")
            out.push_back(name + " " + count("burger") + "/" + count("broccoli"));
        if (name == "game_complete_level") out.push_back("complete " + count("burger_count") + "/" + count("broccoli_count"));
    }
    return out;
}

// An inventory and a single Edible on bare entities, so food can be counted without a track,
// colliders or a run.
struct InventoryScene {
    test::GameTestWorld world;
    game::InventoryEat* inventory = nullptr;
    game::Edible* food = nullptr;

    InventoryScene() {
        inventory = world->CreateEntity("Player")->AddComponent<game::InventoryEat>();
        food = world->CreateEntity("Food")->AddComponent<game::Edible>();
        world.Frames(1);
    }
    void Eat(EatType type, int times = 1) {
        // The same object is given a new kind for every call. Counting must therefore go by the
        // kind it has at that moment and not by which entity was eaten.
        food->SetEatType(type);
        for (int i = 0; i < times; ++i) inventory->AddToInventoryEat(*food);
    }
};

// Analytics counts burgers and broccoli only; the snapshot's "eaten" also names the big broccoli,
// the apple and the cucumber that slim her without showing in the broccoli count.
TEST(InventoryEatTest, CountsBurgersAndBroccoliOnlyAndNamesEveryKindEaten) {
    InventoryScene s;
    s.Eat(EatType::Burger, 3);
    s.Eat(EatType::Broccole, 2);
    for (EatType other : {EatType::BurgerBig, EatType::BroccoleBig, EatType::Coin, EatType::Cake, EatType::Apple,
                          EatType::Cucumber, EatType::None})
        s.Eat(other);
    // A second big broccoli raises its own tally to 2 while the broccoli count stays at the two
    // plain ones.
    s.Eat(EatType::BroccoleBig);
    EXPECT_EQ(s.inventory->CountBurger(), 3);
    EXPECT_EQ(s.inventory->CountBrocoli(), 2);
    EXPECT_EQ(s.inventory->Eaten(EatType::BroccoleBig), 2);
    EXPECT_EQ(s.inventory->Eaten(EatType::French_fries), 0);
    // French fries and hotdogs were never eaten and do not appear, so kinds with a zero count are
    // left out of the snapshot. None was passed once and is listed.
    const engine::Json eaten{{"None", 1}, {"Apple", 1},  {"Broccole", 2},  {"BroccoleBig", 2}, {"Burger", 3},
                             {"BurgerBig", 1}, {"Cake", 1}, {"Cucumber", 1}, {"Coin", 1}};
    EXPECT_EQ(s.inventory->ToJson(), (engine::Json{{"burgers", 3}, {"broccoli", 2}, {"eaten", eaten}}));
}

TEST(InventoryEatTest, AWinSendsTheFoodEventForTheFirstNineLevelsAndAlwaysTheCompletion) {
    struct Case {
        int levelComplete;
        std::vector<std::string> calls;
    };
    // The event is named after completed levels plus one: 0 gives level_1 and 8 gives level_9.
    // From 9 on the completion is sent alone. At INT32_MAX adding one would overflow, so that
    // value guards the comparison itself.
    for (const Case& c : {Case{0, {"level_1 2/1", "complete 2/1"}}, Case{8, {"level_9 2/1", "complete 2/1"}},
                          Case{9, {"complete 2/1"}}, Case{41, {"complete 2/1"}},
                          Case{INT32_MAX, {"complete 2/1"}}}) {  // the last countable level
        SCOPED_TRACE(c.levelComplete);
        InventoryScene s;
        // The sender has to exist before the win is raised. The earlier test world and its events
        // belong to the previous case.
        test::PlaceAnalytics(s.world.World());
        game::Saves::LevelComplete().SetValue(c.levelComplete);
        s.Eat(EatType::Burger, 2);
        s.Eat(EatType::Broccole);
        // Both events come from this one signal, and the order is part of the check: the level's
        // food first, then the completion.
        game::GameEvents::OnGameWinAnalytics.Raise();
        EXPECT_EQ(FoodEvents(), c.calls);
    }
}

TEST(InventoryEatTest, NothingIsSentWithoutASenderOrAfterTheHeroineIsGone) {
    InventoryScene s;
    s.Eat(EatType::Burger);
    game::GameEvents::OnGameWinAnalytics.Raise();  // no sender: nothing to call, nothing breaks
    test::PlaceAnalytics(s.world.World());
    // The entity is gone only after a frame has run, so one is stepped before the signal is raised
    // again.
    s.world->Destroy(&s.inventory->GetEntity());
    s.world.Frames(1);
    game::GameEvents::OnGameWinAnalytics.Raise();
    // The sender exists by now, so an empty log means that the removed inventory did not react.
    EXPECT_TRUE(FoodEvents().empty());
    // Her listener must leave with her; the hub outlives the entity, and a listener left there
    // would point to a destroyed component.
    EXPECT_FALSE(game::GameEvents::OnGameWinAnalytics.HasListeners());
}

// A belt with two entries (1 s and 2 s), a straight path and an end trigger 6 units ahead.
struct Belt {
    test::GameTestWorld world;
    game::TreadmillEats* belt = nullptr;
    engine::Entity* segment = nullptr;

    // At the default speed of 0 the carts stay at the start and never reach the end trigger. The
    // spawn test can then count food without any being removed.
    explicit Belt(float speedEat = 0) {
        engine::Json root = engine::Json::parse(R"({
            "name": "FoodTreadmill",
            "children": [
              { "name": "Path", "components": [ { "type": "SmoothPath",
                  "waypoints": [ { "position": [0, 0.3, 0] }, { "position": [0, 0.3, 8] } ] } ] },
              { "name": "Belt", "transform": { "position": [0, 0, 6] },
                "components": [
                  { "type": "BoxCollider", "size": [2, 1, 0.5], "isTrigger": true },
                  { "type": "TreadmillEats", "_dollyCart": { "asset": "growth/food_cart.json" },
                    "_eatsObject": [ { "Eat": { "asset": "edibles/burger.json" }, "Duration": 1 },
                                     { "Eat": { "asset": "edibles/cucumber.json" }, "Duration": 2 } ] } ] } ] })");
        // Written into the JSON before instantiation. The indices point at the second child, the
        // belt, and its second component, the treadmill; reordering the literal above means
        // changing them too.
        root["children"][1]["components"][1]["speedEat"] = speedEat;
        segment = engine::Instantiate(*FromJson("belt_test.json", root));
        belt = segment->GetComponentInChildren<game::TreadmillEats>();
    }
    std::vector<engine::DollyCart*> Carts() const { return segment->GetComponentsInChildren<engine::DollyCart>(); }
    std::vector<EatType> Foods() const {
        // The kinds are listed cart by cart in the order the segment returns them, which the tests
        // compare with the order of spawning.
        std::vector<EatType> v;
        for (auto* cart : Carts())
            for (auto* s : cart->GetEntity().GetComponentsInChildren<game::ISubjects>()) v.push_back(s->GetEatType());
        return v;
    }
};

TEST(TreadmillEatsTest, EachEntryWaitsItsDurationAfterThePreviousSpawn) {
    Belt b;
    ASSERT_TRUE(b.belt);
    b.world.Frames(1);
    EXPECT_TRUE(b.belt->IsActive());
    EXPECT_EQ(b.Foods(), (std::vector<EatType>{EatType::Burger}));  // at once
    // An entry's duration is the wait before it appears, not after. The cucumber's 2 s therefore
    // separate it from the burger, and the burger's 1 s comes before its return at about 3 s.
    b.world.Seconds(1.95f);
    EXPECT_EQ(b.Foods().size(), 1u);
    b.world.Seconds(0.1f);  // 2 s after the first: the second entry
    EXPECT_EQ(b.Foods(), (std::vector<EatType>{EatType::Burger, EatType::Cucumber}));
    b.world.Seconds(0.9f);
    EXPECT_EQ(b.Foods().size(), 2u);
    b.world.Seconds(0.1f);  // 1 s after that: the first again
    EXPECT_EQ(b.Foods(), (std::vector<EatType>{EatType::Burger, EatType::Cucumber, EatType::Burger}));

    // Stopping the belt holds back new food but leaves the three carts already on it.
    b.belt->Deactive();
    b.world.Seconds(3);
    EXPECT_EQ(b.Foods().size(), 3u);
    const float offset = b.belt->TextureOffset();
    b.world.Frames(5);
    EXPECT_EQ(b.belt->TextureOffset(), offset);  // the belt stands still too
    b.belt->Activate();
    // The list goes on where it stopped, at the cucumber, with its full 2 s. Time spent switched
    // off does not count towards the wait.
    b.world.Seconds(2.1f);  // the next entry (2 s) counts from the activation
    EXPECT_EQ(b.Foods().size(), 4u);
}

TEST(TreadmillEatsTest, CartsRideThePathAndAreRemovedAtTheFarEnd) {
    Belt b(6);
    b.world.Frames(2);
    auto carts = b.Carts();
    // The second entry is due after 2 s, so this one cart is alone for the whole 1.1 s of the
    // test.
    ASSERT_EQ(carts.size(), 1u);
    EXPECT_FLOAT_EQ(carts[0]->speed, 6);
    engine::Ref<engine::Entity> cart(&carts[0]->GetEntity());
    b.world.Seconds(0.5f);
    ASSERT_TRUE(cart);
    // Half a second at speed 6 covers 3 units; the tolerance takes in the frames stepped around
    // it.
    EXPECT_NEAR(cart->GetTransform().Position().z, 3, 0.3f);
    // After about 1.1 s the cart would be at 6.6, past the trigger but short of the path's end at
    // 8. Its removal is thus due to the trigger.
    b.world.Seconds(0.6f);  // past the trigger at z = 6
    EXPECT_FALSE(cart);
}

TEST(TreadmillEatsTest, TheAuthoredFoodTreadmillKeepsAStreamOfFoodCrossing) {
    test::GameTestWorld world;
    engine::Entity* treadmill = engine::Instantiate("growth/food_treadmill.json");
    ASSERT_TRUE(treadmill);
    int most = 0;
    // References instead of raw pointers: one whose cart is destroyed becomes empty, so a later
    // cart at the same address is still counted as new.
    std::vector<engine::Ref<engine::Entity>> seen;
    for (int i = 0; i < 600; ++i) {  // 10 s
        world.Frames(1);
        auto carts = treadmill->GetComponentsInChildren<engine::DollyCart>();
        // The largest number of carts at one time, which must stay small however many have passed
        // in total.
        most = std::max(most, int(carts.size()));
        for (auto* c : carts)
            if (std::none_of(seen.begin(), seen.end(), [&](auto& r) { return r.Get() == &c->GetEntity(); }))
                seen.emplace_back(&c->GetEntity());
    }
    EXPECT_GE(seen.size(), 8u);  // about one a second
    EXPECT_LE(most, 4);          // taken off at the far end: a belt's width of food at most
    // Counts the references that still lead to a living cart. More of them than the peak would
    // mean that carts leave the treadmill without being destroyed.
    const auto left = std::count_if(seen.begin(), seen.end(), [](auto& r) { return bool(r); });
    EXPECT_LE(left, most);
    // A cart carries exactly one food, so neither empty nor doubly loaded carts are on the belt.
    for (auto* cart : treadmill->GetComponentsInChildren<engine::DollyCart>())
        EXPECT_EQ(cart->GetEntity().GetComponentsInChildren<game::ISubjects>().size(), 1u);
    // The belt's stripes follow the scroll.
    auto* belt = treadmill->GetComponentInChildren<game::TreadmillEats>();
    auto* rend = treadmill->GetTransform().Find("Belt")->GetEntity().GetComponent<engine::MeshRenderer>();
    ASSERT_TRUE(belt && rend);
    EXPECT_GT(belt->TextureOffset(), 10);
    // The material's offset is compared with the component's own value, so the drawn stripes and
    // the scroll cannot drift apart.
    EXPECT_FLOAT_EQ(rend->GetMaterial()->GetTextureOffset("_Texture").y, belt->TextureOffset());
}

}  // namespace

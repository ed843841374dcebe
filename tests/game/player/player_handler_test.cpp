/*
 * Checks how a health value reacts to damage and healing, and in what order a player handler
 * serves the contracts found on an entity she touches. Fake components write a line when they are
 * called, and subscribers to the player's events write into the same list, so one vector
 * comparison covers calls, events and their order. The fakes reach that list through gCalls, which
 * the dispatch fixture points at its own vector before a test and clears afterwards. Later tests
 * cover growing inside an obstacle, death, the finish bonus and weight rounding.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/primitive_colliders.h"
#include "game/growth/subjects.h"
#include "game/obstacles/contracts.h"
#include "game/player/health_system.h"
#include "game/player/player_handler.h"
#include "support/game_test_world.h"

namespace {

using game::HealthSystem;
using game::OnHealthEventArgs;

// ---- HealthSystem ------------------------------------------------------------------------------

struct HealthLog {
    std::vector<std::string> lines;
    // The handlers capture this and are not unsubscribed, so no event may be raised on h once the
    // log is gone.
    explicit HealthLog(HealthSystem& h) {
        h.OnHealthChanged.Subscribe([this](HealthSystem&, const OnHealthEventArgs& e) { Add("changed", e.Health); });
        h.OnFullHealth.Subscribe([this](HealthSystem&, const OnHealthEventArgs& e) { Add("full", e.Health); });
        h.OnDead.Subscribe([this](HealthSystem&) { lines.push_back("dead"); });
    }
    // Values are logged as whole tenths to keep the expected strings exact: -2 becomes "changed
    // -20".
    void Add(const char* what, float v) { lines.push_back(std::string(what) + " " + std::to_string(int(v * 10))); }
};

TEST(HealthSystemTest, BoundsAndEventOrder) {
    struct Case {
        const char* name;
        float start;
        void (*act)(HealthSystem&);
        float health;
        std::vector<std::string> events;
    };
    // Each case starts from a range of -2 to 10. Damage(3) from 0 would give -3 and stops at -2;
    // Heal(5) from 8 would give 13 and stops at 10, and the full event already carries the clamped
    // 10. The percent update counts from zero, not from the minimum: 0.5 gives 5, half of 10,
    // where the middle of the range would be 4.
    const Case cases[] = {
        {"damage clamps at the minimum and does not kill", 0, [](HealthSystem& h) { h.Damage(3); }, -2, {"changed -20"}},
        {"heal past the maximum: full first, both clamped", 8, [](HealthSystem& h) { h.Heal(5); }, 10,
         {"full 100", "changed 100"}},
        {"heal to exactly the maximum is not full", 8, [](HealthSystem& h) { h.Heal(2); }, 10, {"changed 100"}},
        {"full damage: to the minimum, then dead", 4, [](HealthSystem& h) { h.OnFullDamage(); }, -2,
         {"changed -20", "dead"}},
        {"critical damage kills and keeps the value", 4, [](HealthSystem& h) { h.OnCriticalDamage(); }, 4, {"dead"}},
        {"percent update is silent", 4, [](HealthSystem& h) { h.OnHealthUpdate(0.5f); }, 5, {}},
        {"a new maximum leaves the value", 9, [](HealthSystem& h) { h.SeetMax(5); }, 9, {}},
    };
    for (const Case& c : cases) {
        HealthSystem h(10, -2, c.start);
        HealthLog log(h);
        c.act(h);
        EXPECT_FLOAT_EQ(h.GetHealth(), c.health) << c.name;
        // The whole list is compared, so an extra event fails a case just as a missing one does.
        EXPECT_EQ(log.lines, c.events) << c.name;
    }
}

// ---- Trigger dispatch --------------------------------------------------------------------------

std::vector<std::string>* gCalls = nullptr;
// There is no null check: gCalls must point at a live vector whenever a fake or a subscriber runs.
void Call(const std::string& s) { gCalls->push_back(s); }

struct Edible : engine::Component, game::ISubjects {
    // Added to her health when eaten; a negative amount is a diet.
    int amount = 1;
    int TakeSubject() override {
        Call("TakeSubject");
        return amount;
    }
    game::EatType GetEatType() const override { return game::EatType::Burger; }
    void SetEatType(game::EatType) override {}
};
struct Obstacle : engine::Component, game::IObstacle {
    bool fatal = false, death = false;
    bool IsDeath() const override { return death; }
    void SetIsDeath(bool v) override { death = v; }
    void Impact(int weight, game::PlayerHandler&) override {
        Call("Impact " + std::to_string(weight));
        // Death is overwritten here, so a fatal obstacle reports it from its first impact on, and
        // any other one clears what SetIsDeath stored.
        death = fatal;
    }
    void Deactivation() override { Call("Deactivation"); }
};
struct Wall : engine::Component, game::IWall {
    game::InfoWall Impact(game::PlayerHandler&) override {
        Call("Wall");
        // The 7 comes back as "OnPunchWall 7", which shows that the end position travels from the
        // wall into the event.
        return {{0, 0, 7}, true};
    }
    void Deactivation() override {}
};
struct Enemy : engine::Component, game::IEnemy {
    // Holds a default answer, which leads to a punch. Tests empty it to stop the dispatch or set a
    // side to get a bump.
    std::optional<game::EnemyFightByPlayer> answer = game::EnemyFightByPlayer{};
    std::optional<game::EnemyFightByPlayer> Impact(game::PlayerHandler&) override {
        Call("Enemy");
        return answer;
    }
};
struct Positive : engine::Component, game::IPositiveObstacle {
    game::ObstaclePosition way;
    game::ObstaclePosition GetPostionWay(game::PlayerHandler&) override {
        Call("Way");
        return way;
    }
};
struct SneakZone : engine::Component, game::ISneak {
    void Sneak(const SneakFunc& f) override {
        Call("Sneak");
        // The callback runs before Sneak returns, so "OnSneakPlayer" directly follows "Sneak" in
        // the log.
        f(1, 2, {});
    }
};
struct Jumping : engine::Component, game::IJumping {
    bool IsJump() const override { return true; }
    void Jump(const JumpFunc& f, int weight) override {
        Call("Jump " + std::to_string(weight));
        // Only the view is checked afterwards, as "OnJumpPlayer Hole"; the two null pointers must
        // therefore pass through the handler untouched.
        f(nullptr, nullptr, 3, game::JumpView::Hole);
    }
};
struct Finish : engine::Component, game::IFinish {
    void OnFinishGame() override { Call("Finish"); }
};

class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        gCalls = &calls;
        auto* e = world->CreateEntity("Heroine");
        player = e->AddComponent<game::PlayerHandler>();
        // Health starts at 0, which is why a player who has eaten nothing shows up as "Impact 0"
        // or "Jump 0".
        player->Setup(std::make_shared<HealthSystem>(10, -2, 0), nullptr);
        player->OnPunch.Subscribe([this](const game::EnemyEventArgs& a) {
            // The duration is cut to whole tenths, so "OnPunch 2" covers 0.2 up to just under 0.3.
            Call(std::string("OnPunch") + (a.IsDead ? " dead" : "") + " " + std::to_string(int(a.TimeDuration * 10)));
        });
        player->OnPunchAss.Subscribe([](const game::EnemyEventArgs&) { Call("OnPunchAss"); });
        player->OnPunchWall.Subscribe([](const game::WallEventArgs& a) { Call("OnPunchWall " + std::to_string(int(a.PositionEnd.z))); });
        player->OnMovePosition.Subscribe([](const game::ObstaclePosition&) { Call("OnMovePosition"); });
        player->OnJumpPosition.Subscribe([](const game::ObstaclePosition&) { Call("OnJumpPosition"); });
        player->OnSneakPlayer.Subscribe([](const game::SneakEventArgs&) { Call("OnSneakPlayer"); });
        player->OnJumpPlayer.Subscribe([](const game::JumpEventArgs& a) {
            Call("OnJumpPlayer " + engine::EnumName(a.JumpViewPlayer));
        });
        player->OnHealthChange.Subscribe([](int a) { Call("OnHealthChange " + std::to_string(a)); });
    }
    // The world is destroyed after this, so its teardown must not reach a fake that logs.
    void TearDown() override { gCalls = nullptr; }

    engine::Entity* Thing() {
        auto* e = world->CreateEntity("Thing");
        e->AddComponent<engine::BoxCollider>()->SetIsTrigger(true);
        return e;
    }
    // Calls the dispatch directly instead of moving bodies together, so the log is complete when
    // this returns. The entity needs a collider, which Thing() provides.
    void Enter(engine::Entity* e) { player->DispatchTriggerEnter(*e->GetComponent<engine::Collider>()); }

    test::GameTestWorld world;
    game::PlayerHandler* player = nullptr;
    std::vector<std::string> calls;
};

TEST_F(DispatchTest, EveryContractInOrder) {
    // The components are added in exactly the reverse of the expected order, so the sequence can
    // only come from the handler. The meal of 2 is served first and lifts her health from 0 to 2,
    // hence "Impact 2" and "Jump 2" later on.
    auto* e = Thing();
    e->AddComponent<Finish>();
    e->AddComponent<Jumping>();
    e->AddComponent<SneakZone>();
    // 5 is above her health of 2 after the meal, so the way is accepted and the dispatch goes on.
    e->AddComponent<Positive>()->way.MoreThenPlayerHealth = 5;
    e->AddComponent<Enemy>();
    e->AddComponent<Wall>();
    e->AddComponent<Obstacle>();
    e->AddComponent<Edible>()->amount = 2;
    Enter(e);
    const std::vector<std::string> expected = {
        "TakeSubject", "OnHealthChange 2", "Impact 2", "Wall", "OnPunchWall 7", "Enemy", "OnPunch 2", "Way",
        "OnMovePosition", "Sneak", "OnSneakPlayer", "Jump 2", "OnJumpPlayer Hole", "Finish"};
    EXPECT_EQ(calls, expected);
    EXPECT_TRUE(player->IsFinish());
}

TEST_F(DispatchTest, StopRules) {
    struct Case {
        const char* name;
        bool finishFirst;
        void (*build)(engine::Entity&);
        std::vector<std::string> expected;
    };
    // The cases share one player and nothing resets her, so those after the finishFirst case also
    // run with the finish reached. A case that needs an unfinished player belongs before it. None
    // of them feeds her, so her health stays 0.
    const Case cases[] = {
        {"a fatal obstacle punches and ends the dispatch", false,
         [](engine::Entity& e) {
             e.AddComponent<Obstacle>()->fatal = true;
             e.AddComponent<Jumping>();
         },
         {"Impact 0", "OnPunch dead 0"}},
        {"after the finish a fatal obstacle is passed over", true,
         [](engine::Entity& e) {
             e.AddComponent<Obstacle>()->fatal = true;
             e.AddComponent<Jumping>();
         },
         {"Impact 0", "Jump 0", "OnJumpPlayer Hole"}},
        {"an enemy without an answer ends the dispatch", false,
         [](engine::Entity& e) {
             e.AddComponent<Enemy>()->answer.reset();
             e.AddComponent<SneakZone>();
             e.AddComponent<Finish>();
         },
         {"Enemy"}},
        {"an enemy with a side bumps instead of punching", false,
         [](engine::Entity& e) { e.AddComponent<Enemy>()->answer->TypeFightAss = game::TypeFightAss::Left; },
         {"Enemy", "OnPunchAss"}},
        {"a guided way at or below her health is ignored with what follows", false,
         [](engine::Entity& e) {
             auto* p = e.AddComponent<Positive>();
             // 0 is not above her health of 0, so even the Jumping component behind it is not
             // reached.
             p->way.MoreThenPlayerHealth = 0;
             p->way.TypeObstacle = game::TypeObstaclePositiv::Jump;
             e.AddComponent<Jumping>();
         },
         {"Way"}},
        {"a jump way below her health raises the jump position", false,
         [](engine::Entity& e) {
             auto* p = e.AddComponent<Positive>();
             p->way.MoreThenPlayerHealth = 1;
             p->way.TypeObstacle = game::TypeObstaclePositiv::JumpFan;
         },
         {"Way", "OnJumpPosition"}},
    };
    for (const Case& c : cases) {
        calls.clear();
        if (c.finishFirst) {
            auto* f = Thing();
            f->AddComponent<Finish>();
            Enter(f);
            // Drops the lines of the finish itself, leaving only those of the case.
            calls.clear();
        }
        auto* e = Thing();
        c.build(*e);
        Enter(e);
        EXPECT_EQ(calls, c.expected) << c.name;
    }
}

TEST_F(DispatchTest, DietBelowTheMinimumReportsTheWholeAmountWithoutDeath) {
    bool dead = false;
    player->OnDeadPlayer.Subscribe([&] { dead = true; });
    auto* e = Thing();
    // From 0 the diet would lead to -3. Her health stops at -2, while the event still reports the
    // full -3.
    e->AddComponent<Edible>()->amount = -3;
    Enter(e);
    EXPECT_FLOAT_EQ(player->GetWeight(), -2);
    EXPECT_EQ(calls.back(), "OnHealthChange -3");
    EXPECT_FALSE(dead);
}

TEST_F(DispatchTest, GrowingInsideAnObstacleImpactsItAgainUntilSheLeaves) {
    auto* e = Thing();
    e->AddComponent<Obstacle>();
    Enter(e);
    // She is still inside the obstacle, so growing to 3 impacts it again with the new weight,
    // before the health event goes out.
    player->HealthUpate(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"Impact 0", "Impact 3", "OnHealthChange 3"}));
    calls.clear();
    // Leaving deactivates the obstacle and forgets it, so the next growth causes no impact.
    engine::ComponentEvents::TriggerExit(*player, *e->GetComponent<engine::Collider>());
    player->HealthUpate(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"Deactivation", "OnHealthChange 1"}));
}

TEST_F(DispatchTest, ASecondDeathIsSilent) {
    int deaths = 0, lines = 0;
    player->OnDeadPlayer.Subscribe([&] { ++deaths; });
    const int token = engine::Log::AddListener([&](engine::LogLevel, std::string_view s) { lines += s == "Dead"; });
    player->GetHealthSystem()->Die();
    player->GetHealthSystem()->OnCriticalDamage();
    // The listener captures a local by reference, so it has to go before the test returns.
    engine::Log::RemoveListener(token);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(player->IsDead());
}

TEST_F(DispatchTest, FinishBonusRaisesTheMaximumTo37) {
    struct Case {
        float health, max;
        int bonus;
        float healthAfter, maxAfter;
    };
    // 35 + 5 passes 37 and is cut to it. 8 + 5 = 13 does not fit under 10, so the maximum rises to
    // 37 and all 13 are kept. 4 + 3 = 7 fits, so the maximum stays 10.
    const Case cases[] = {{35, 37, 5, 37, 37}, {8, 10, 5, 13, 37}, {4, 10, 3, 7, 10}};
    for (const Case& c : cases) {
        player->SetHealthSystem(std::make_shared<HealthSystem>(c.max, -2, c.health));
        int praises = 0;
        auto token = player->OnPraisePlayer.Subscribe([&] { ++praises; });
        player->FinishBonusAssTap(c.bonus, 1);
        // The praise counter lives for one pass of the loop, so its subscription must end with it.
        player->OnPraisePlayer.Unsubscribe(token);
        EXPECT_FLOAT_EQ(player->GetWeight(), c.healthAfter) << c.health << " + " << c.bonus;
        EXPECT_FLOAT_EQ(player->GetHealthSystem()->GetMaxHealth(), c.maxAfter) << c.health << " + " << c.bonus;
        EXPECT_EQ(praises, 1);
    }
}

TEST_F(DispatchTest, WeightTruncatesTowardZero) {
    // -1.5 tells truncation from rounding down: it must give -1, not -2.
    for (auto [health, weight] : std::vector<std::pair<float, int>>{{3.9f, 3}, {-1.5f, -1}, {10.9f, 10}}) {
        player->SetHealthSystem(std::make_shared<HealthSystem>(37, -2, health));
        EXPECT_EQ(player->Weight(), weight) << health;
    }
}

}  // namespace

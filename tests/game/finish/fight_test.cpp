// The jiggle fight on the authored boss finish and fight panel: fight health, the rival's hits, the
// float-damage defeat rule, the rival's outfit, whole fights won and lost, and defeats that fall
// into a pending pause.
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/content/assets.h"
#include "engine/core/random.h"
#include "engine/render/body_mesh.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "fight_fixture.h"
#include "game/core/saves/saves.h"
#include "game/finish/jiggle_human.h"

namespace game {
namespace {

using test_fight::FightArena;

TEST(FightHealth, BothFightersGainHealthWithTheDamageUpgrade) {
    const FightJiggleSettings s;  // 70 each, 50 per upgrade level, rival +10..20 %
    struct Case { int upgrade; float r; int player, enemy; };
    for (const Case& c : std::initializer_list<Case>{
             {0, 0.1f, 70, 77}, {0, 0.2f, 70, 84}, {0, 0.15f, 70, 80},
             {1, 0.1f, 120, 132}, {1, 0.2f, 120, 144}, {3, 0.1f, 220, 242}}) {
        EXPECT_EQ(FightJiggleSystem::PlayerHealth(s, c.upgrade), c.player) << "upgrade " << c.upgrade;
        EXPECT_EQ(FightJiggleSystem::EnemyHealth(s, c.upgrade, c.r), c.enemy) << "upgrade " << c.upgrade << " r " << c.r;
    }
}

TEST(FightHealth, AtUpgradeLevelZeroTheHeroineHas70AndTheRival77To84) {
    int low = 1000, high = 0;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        FightArena arena;
        Saves::LevelUpgradeHumans().SetValue(0);
        engine::Random::Seed(seed);
        arena.ReachFinish();
        ASSERT_TRUE(arena.fight && arena.fight->IsSetUp());
        EXPECT_EQ(arena.Player().GetMaxHP(), 70);
        EXPECT_EQ(arena.Player().GetHealth(), 70);
        const float enemy = arena.Enemy().GetMaxHP();
        EXPECT_GE(enemy, 77);
        EXPECT_LE(enemy, 84);
        low = std::min(low, int(enemy));
        high = std::max(high, int(enemy));
    }
    EXPECT_LT(low, high) << "the rival's extra share is random";
}

TEST(RivalHit, ImpactOneOnlyAboveAThirdOfTheHeroinesHealth) {
    struct Case { float r; int impact; };
    for (const Case& c : std::initializer_list<Case>{{25, 0}, {33, 0}, {33.01f, 1}, {40, 1}}) {
        const FightJiggleSystem::Hit hit = FightJiggleSystem::EnemyHit(c.r, 120);
        EXPECT_EQ(hit.impact, c.impact) << c.r << " %";
        EXPECT_FLOAT_EQ(hit.damage, c.r / 100 * 120);
    }
}

// The defeat test compares the full float damage; the health system only takes its integer part.
TEST(FighterDamage, AHitLeavingLessThanOneHealthDefeatsNobody) {
    FightArena arena;
    Saves::LevelUpgradeHumans().SetValue(0);
    arena.ReachFinish();
    JiggleHuman& rival = arena.Enemy();
    const float full = rival.GetHealth();
    int deaths = 0;
    auto token = rival.OnDead.Subscribe([&] { ++deaths; });
    engine::Animator* animator = rival.GetAnimator();
    ASSERT_TRUE(animator);

    rival.Damage(full - 0.4f, 1);  // 0.4 left by the float test: the system takes the integer part
    EXPECT_FALSE(rival.IsDead());
    EXPECT_EQ(rival.GetHealth(), full - float(int(full - 0.4f)));
    EXPECT_EQ(animator->GetInteger("Hit_Num"), 1);
    EXPECT_FALSE(rival.IsCheckDead(0));

    rival.Damage(rival.GetHealth(), 0);  // exactly what is left: a finishing blow
    EXPECT_TRUE(rival.IsDead());
    EXPECT_EQ(rival.GetHealth(), 0);
    EXPECT_EQ(animator->GetInteger("Hit_Num"), JiggleHuman::FINAL_IMPACT);
    EXPECT_EQ(deaths, 1);
    rival.OnDead.Unsubscribe(token);
}

TEST(RivalOutfit, TheCountOfBeatenRivalsPicksTheOutfitModuloTheirNumber) {
    struct Case { int value, count, worn; };
    for (const Case& c : std::initializer_list<Case>{{7, 5, 2}, {0, 5, 0}, {5, 5, 0}, {12, 5, 2}, {3, 1, 0}})
        EXPECT_EQ(JiggleEnemy::ConfigIndexFor(c.value, c.count), c.worn) << c.value << " of " << c.count;
}

TEST(RivalOutfit, TheRivalWearsAndStoresTheChosenOutfit) {
    FightArena arena(FightArena::Later);
    Saves::EnemySkinValue().SetValue(7);  // five authored outfits: the third
    arena.Place();
    auto* rival = dynamic_cast<JiggleEnemy*>(&arena.Enemy());
    ASSERT_TRUE(rival);
    EXPECT_EQ(rival->WornConfig(), 2);
    EXPECT_EQ(Saves::EnemySkinSetup().Value(), 2);
    auto* figure = rival->GetComponent<engine::BodyFigure>();
    ASSERT_TRUE(figure);
    auto config = engine::Assets::Load<EnemyConfig>("finish/fight/rival_2.json");
    ASSERT_TRUE(config);
    EXPECT_EQ(figure->Body()->SharedMaterial(), config->_skin);
    EXPECT_TRUE(figure->HairEntity(config->_numberHair)->ActiveSelf());
    EXPECT_FALSE(figure->HairEntity(0)->ActiveSelf());
    EXPECT_EQ(figure->Top(), config->_numberTop);
}

// Whole fights: the fight gate's taps against the rival's random answers.
class FightTest : public ::testing::Test {
protected:
    void SetUp() override {
        wins = GameEvents::OnGameGateWin.Listen([this](int coins) { won.push_back(coins); });
        loses = GameEvents::OnGameLose.Listen([this] { ++lost; });
    }
    // Runs until the tapped gate has gone and is up again for the heroine's next tap, or the fight
    // is over.
    bool UntilHerTurn() {
        auto over = [&] { return arena.fight->IsComplete(); };
        return arena.world->StepUntil([&] { return over() || !arena.gate->IsShown(); }, 600) &&
               arena.world->StepUntil([&] { return over() || arena.gate->IsShown(); }, 600);
    }

    FightArena arena;
    engine::Subscription wins, loses;
    std::vector<int> won;
    int lost = 0;
};

TEST_F(FightTest, ATapWorthAHundredPercentWinsAtOnce) {
    const int beaten = Saves::EnemySkinValue().Value();
    arena.ReachFinish();
    arena.StartFight();
    ASSERT_TRUE(arena.gate->IsShown()) << "the heroine moves first";
    const float playerFull = arena.Player().GetHealth();
    arena.TapAt(0);  // the middle sector
    EXPECT_EQ(arena.gate->ChosenDamage(), 100);
    arena.world.Seconds(3);
    EXPECT_TRUE(arena.Enemy().IsDead());
    EXPECT_TRUE(arena.fight->IsComplete());
    ASSERT_EQ(won, (std::vector<int>{250}));
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(arena.Player().GetHealth(), playerFull) << "the rival never answered";
    EXPECT_FALSE(arena.gate->IsShown()) << "the gate stays down once the fight is over";
    EXPECT_EQ(Saves::EnemySkinValue().Value(), beaten + 1) << "the next rival wears the next outfit";
    EXPECT_EQ(Saves::FightAssComplete().Value(), 1);
}

TEST_F(FightTest, ExchangesRunUntilTheHealthBarsSayWhoWon) {
    arena.ReachFinish();
    arena.StartFight();
    int taps = 0;
    while (!arena.fight->IsComplete() && taps < 30) {
        ASSERT_TRUE(arena.gate->IsShown());
        ASSERT_EQ(arena.fight->IsPlayerFight(), true) << "her turn when the gate is up";
        arena.TapAt(50);  // 20 %: weak hits, so the rival has her turns
        ++taps;
        ASSERT_TRUE(UntilHerTurn());
    }
    arena.world.Seconds(2.5f);
    ASSERT_TRUE(arena.fight->IsComplete());
    const bool heroineWon = arena.Enemy().IsDead();
    EXPECT_NE(heroineWon, arena.Player().IsDead());
    EXPECT_EQ(won.size(), heroineWon ? 1u : 0u);
    EXPECT_EQ(lost, heroineWon ? 0 : 1);
    // The bars show what the fighters have.
    auto* panel = FightJigglePanel::Instance();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->GetXpEnemy(), int(arena.Enemy().GetMaxHP()));
}

// A defeat that lands while a delayed step of the exchange is pending cancels the rest of it.
TEST_F(FightTest, ADefeatDuringThePauseEndsTheExchange) {
    arena.ReachFinish();
    arena.StartFight();
    // The heroine has one health left: the rival's first answer beats her.
    arena.Player().Damage(arena.Player().GetHealth() - 1, 0);
    arena.TapAt(65);  // 10 %
    ASSERT_TRUE(arena.world->StepUntil([&] { return arena.Player().IsDead(); }, 600));
    const float rivalHealth = arena.Enemy().GetHealth();
    arena.world.Seconds(3);
    EXPECT_FALSE(arena.gate->IsShown()) << "no next exchange";
    EXPECT_EQ(arena.Enemy().GetHealth(), rivalHealth);
    EXPECT_EQ(lost, 1);
    EXPECT_TRUE(won.empty());
    EXPECT_EQ(Saves::FightAssComplete().Value(), 0);
}

TEST_F(FightTest, TheFightStartsWithoutTheFinishEventAndSetsUpOnce) {
    arena.StartFight();  // the fight-start event came first
    ASSERT_TRUE(arena.fight->IsSetUp());
    const float rivalMax = arena.Enemy().GetMaxHP();
    GameEvents::OnFinishGame.Raise();  // a late finish event does not set the fighters up again
    arena.world.Frames(2);
    EXPECT_EQ(arena.Enemy().GetMaxHP(), rivalMax);
    EXPECT_TRUE(arena.Player().GetEntity().ActiveSelf());
}

}  // namespace
}  // namespace game

/*
 * Builds tracks from catalogues made in code and checks the rules the level generator keeps: order
 * and spacing of segments, lanes, floors, variety limits, food balance, rest for overused kinds
 * and the choice of finish. The fixture makes a small catalogue, tw.Build hands it to a
 * LevelController that lays the track at once, and the tests read the result mainly from
 * PlacedSegments. Building changes the usage table in the catalogue, so repeated builds on one
 * catalogue act as consecutive levels, while a fresh catalogue isolates a run. Several rules that
 * depend on chance are repeated over fixed seeds, with tw.Clear removing the built level after
 * each round.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/content/json.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/core/saves/saves.h"
#include "game/level/level_controller.h"
#include "track_fixture.h"

namespace {

using game::LevelController;
using game::LevelSegmentsConfig;
using game::LevelType;
using game::SegmentEntrance;
using game::SegmentList;
using game::SegmentType;
using test::MakeSegment;

// Length of one track step along z. A segment of length n covers n of these, so dividing a z
// position by it gives the position in steps.
constexpr float FLOOR = 7.940776f;

// Lists the obstacle kinds in track order, repeats included. It leaves out the start at index 0
// and the last two segments, the closing filler and the connector. The bound is written as i + 2 <
// size because size - 2 would wrap around for a track of fewer than two segments.
std::vector<SegmentType> ObstacleKinds(const LevelController& level) {
    std::vector<SegmentType> kinds;
    const auto& placed = level.PlacedSegments();
    for (std::size_t i = 1; i + 2 < placed.size(); ++i)
        if (!game::IsFiller(placed[i].info._segmentType)) kinds.push_back(placed[i].info._segmentType);
    return kinds;
}

// Holds the world that builds and clears levels, and a catalogue factory whose defaults individual
// tests override before building.
class TrackBuilderTest : public ::testing::Test {
protected:
    // A sound catalogue: two starts, fillers, obstacles of several kinds, ramps, a connector.
    std::shared_ptr<LevelSegmentsConfig> Catalogue(const std::vector<SegmentType>& obstacleKinds, int copies = 2,
                                                   int food = 0) {
        auto c = std::make_shared<LevelSegmentsConfig>();
        c->StartSegment() = {{MakeSegment("Start", SegmentType::Start, 2), 0}};
        // The fillers take indices 0 to 3 of the full list, so the first obstacle copy sits at
        // index 4. Tests that pick segments by index depend on this order.
        for (int i = 0; i < 4; ++i) c->SegmentsFull().push_back(MakeSegment("Eats" + std::to_string(i), SegmentType::Eats));
        for (SegmentType k : obstacleKinds)
            for (int i = 0; i < copies; ++i)
                c->SegmentsFull().push_back(MakeSegment(engine::EnumName(k) + std::to_string(i), k, 1, food));
        c->SegmentsFull().push_back(MakeSegment("Down", SegmentType::Down));
        c->FinishConnect() = MakeSegment("Connect", SegmentType::FinishConnect);
        // Equal lower and upper bounds keep the track length the same from build to build. Tests
        // that want varying lengths set their own range.
        c->SumLenghtSegment() = {8, 8};
        c->SumLenghtSegmentUp() = {2, 2};
        // High enough not to restrict these short tracks. A test of the variety limits lowers one
        // of them.
        c->CountObstacle() = c->SameObstacle() = 100;
        return c;
    }
    test::TrackWorld tw;
};

TEST_F(TrackBuilderTest, GeneratedTracksKeepTheirShapeOverManyLevels) {
    auto c = Catalogue({SegmentType::Glass, SegmentType::Beam, SegmentType::Pit, SegmentType::Trampoline,
                        SegmentType::Spinner, SegmentType::Up});
    // Adds a raised start beside the plain one, so that the rules about the upper floor can come
    // into play as well.
    c->StartSegment().push_back({MakeSegment("StartUp", SegmentType::Up, 2), 50});
    c->SumLenghtSegment() = {10, 16};
    c->NewObstacle() = 2;
    // The same catalogue serves all forty levels, so kinds are used, rested and brought back along
    // the way, and the shape has to hold in each of those states.
    for (int level = 0; level < 40; ++level) {
        LevelController* l = tw.Build(c);
        auto problems = test::TrackProblems(test::StepsOf(*l));
        // Google Test evaluates the streamed message only when the check fails, so front() is
        // never called on an empty list.
        EXPECT_TRUE(problems.empty()) << "level " << level << ": " << problems.front();
        tw.Clear();
    }
}

TEST_F(TrackBuilderTest, SegmentsAreLaidEndToEndAndTheFinishFollowsTheConnector) {
    auto c = Catalogue({SegmentType::Glass});
    c->SumLenghtSegment() = {3, 3};
    LevelController* l = tw.Build(c);
    const auto& placed = l->PlacedSegments();
    ASSERT_GE(placed.size(), 4u);
    EXPECT_FLOAT_EQ(placed[0].position.z, 0);
    // The start covers 2 steps from 0; every later segment sits one step into its own stretch.
    float end = 2 * FLOOR;
    // With the start ending at step 2, the first filler is expected at step 3. Its length of 1
    // moves the end to step 3, which puts the next segment at step 4.
    for (std::size_t i = 1; i < placed.size(); ++i) {
        EXPECT_NEAR(placed[i].position.z, end + FLOOR, 1e-3) << i;
        end += FLOOR * static_cast<float>(placed[i].info._lenghtSegment);
    }
    // The finish stands half a step past the end of the last segment, the connector.
    EXPECT_NEAR(l->PositionFinish().z, end + FLOOR / 2, 1e-3);
    EXPECT_EQ(l->GetEntity().GetTransform().ChildCount(), placed.size() + 2);  // start point, finish
    // Index 2 is FinishRegular in the table TrackWorld sets up. Indices 0 and 1 are the two fight
    // finishes.
    EXPECT_EQ(l->FinishTemplateIndex(), 2);
}

TEST_F(TrackBuilderTest, AKindThatAppearedInThreeLevelsRestsForTheNextFour) {
    auto c = Catalogue({SegmentType::Glass, SegmentType::Beam, SegmentType::Pit, SegmentType::Spinner}, 3);
    // Puts Glass at the point where it has been used in three levels, so its rest begins with the
    // first build.
    c->UseTypeSegment()[SegmentType::Glass] = 3;
    std::vector<int> restCounts;
    for (int level = 0; level < 4; ++level) {
        LevelController* l = tw.Build(c);
        auto kinds = ObstacleKinds(*l);
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), SegmentType::Glass), 0) << "level " << level;
        // Uses find because operator[] would insert an entry for a missing kind and so alter the
        // table the next build reads. An absent entry is recorded as 0.
        auto it = c->UseTypeSegment().find(SegmentType::Glass);
        restCounts.push_back(it == c->UseTypeSegment().end() ? 0 : it->second);
        tw.Clear();
    }
    // During rest the count keeps rising by one per level although Glass is not laid: 3 becomes 4,
    // 5 and 6, and the fourth level drops the entry. Glass must still be missing from that fourth
    // track.
    EXPECT_EQ(restCounts, (std::vector<int>{4, 5, 6, 0}));  // then it counts afresh
}

TEST_F(TrackBuilderTest, RestingKindsStayOutEvenWhenTheTrackFallsBackOnTheWholeCatalogue) {
    int fromCatalogue = 0;
    for (int seed = 1; seed <= 20; ++seed) {
        engine::Random::Seed(static_cast<std::uint64_t>(seed));
        // A new catalogue per seed, since each build changes the usage table and this test needs
        // Glass at the same stage of its rest every time.
        auto c = Catalogue({SegmentType::Glass, SegmentType::Beam, SegmentType::Pit}, 1);
        // Nothing new but a resting kind, nothing introduced but fillers: every obstacle has to come
        // from the whole catalogue.
        c->SegmentsNew() = {c->SegmentsFull()[4]};  // Glass0
        c->Segments() = {c->SegmentsFull()[0], c->SegmentsFull()[1]};
        // On its last level of rest it has left the usage table, so it would pass as a new kind.
        c->UseTypeSegment()[SegmentType::Glass] = 6;
        c->NewObstacle() = 2;
        LevelController* l = tw.Build(c);
        auto kinds = ObstacleKinds(*l);
        fromCatalogue += static_cast<int>(kinds.size());
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), SegmentType::Glass), 0) << "seed " << seed;
        EXPECT_TRUE(test::TrackProblems(test::StepsOf(*l)).empty()) << "seed " << seed;
        tw.Clear();
    }
    // Guards against an empty success: a track without obstacles would also contain no Glass. More
    // than 20 obstacles over 20 seeds shows that the fallback really supplied some.
    EXPECT_GT(fromCatalogue, 20);
}

TEST_F(TrackBuilderTest, KindsPlacedByTheLoopCountOnceALevelButFillersRampsAndTheStartDoNot) {
    auto c = Catalogue({SegmentType::Glass, SegmentType::Beam});
    // A raised start as the sole choice brings both ramp kinds into the track: Up as the start
    // itself and Down for the way back to the ground.
    c->StartSegment() = {{MakeSegment("StartUp", SegmentType::Up, 2), 0}};
    LevelController* l = tw.Build(c);
    auto kinds = ObstacleKinds(*l);
    for (SegmentType k : {SegmentType::Glass, SegmentType::Beam}) {
        // The expected count is 1 even when the loop laid a kind several times, because usage
        // counts levels and not segments.
        int expected = std::count(kinds.begin(), kinds.end(), k) ? 1 : 0;
        // Checks count first, so that reading a missing kind does not add it to the table.
        int actual = c->UseTypeSegment().count(k) ? c->UseTypeSegment()[k] : 0;
        EXPECT_EQ(actual, expected) << engine::EnumName(k);
    }
    for (SegmentType k : {SegmentType::Eats, SegmentType::Down, SegmentType::Up, SegmentType::Start})
        EXPECT_EQ(c->UseTypeSegment().count(k), 0u) << engine::EnumName(k);
}

TEST_F(TrackBuilderTest, NewKindsAreIntroducedAFewAtATime) {
    auto c = Catalogue({SegmentType::Glass, SegmentType::Beam, SegmentType::Pit, SegmentType::Spinner,
                        SegmentType::Fan, SegmentType::Slide});
    // Marks two of the six kinds as already known. Four remain that could be new, which is more
    // than the limit of two set below.
    c->UseTypeSegment() = {{SegmentType::Glass, 1}, {SegmentType::Beam, 1}};
    c->NewObstacle() = 2;
    c->SumLenghtSegment() = {14, 14};
    LevelController* l = tw.Build(c);
    const auto& fresh = l->SegmentNew();
    EXPECT_EQ(fresh.size(), 2u);
    for (SegmentType k : fresh) {
        EXPECT_NE(k, SegmentType::Glass);
        EXPECT_NE(k, SegmentType::Beam);
        // No kind may be listed twice, or one kind could fill both places and the size check would
        // still pass.
        EXPECT_EQ(std::count(fresh.begin(), fresh.end(), k), 1);
        EXPECT_FALSE(game::IsFiller(k));
    }
}

TEST_F(TrackBuilderTest, VarietyLimitsCapRepeatsAndKindsPerLevel) {
    struct Case {
        const char* name;
        int sameObstacle, countObstacle;
        int maxPerKind, maxKinds;
    };
    // Each case tightens one limit and leaves the other at 100, where it has no effect. With four
    // obstacles and four kinds, the first case can still fill the track by using every kind once.
    for (const Case& k : {Case{"one of each kind", 1, 100, 1, 100}, Case{"two kinds at most", 100, 2, 100, 2}}) {
        for (int seed = 1; seed <= 10; ++seed) {
            engine::Random::Seed(static_cast<std::uint64_t>(seed));
            // Four copies of each kind, so that two kinds have ample segments to fill all four
            // places in the second case.
            auto c = Catalogue({SegmentType::Glass, SegmentType::Beam, SegmentType::Pit, SegmentType::Spinner}, 4);
            c->SameObstacle() = k.sameObstacle;
            c->CountObstacle() = k.countObstacle;
            c->SumLenghtSegment() = {7, 7};  // four obstacles
            LevelController* l = tw.Build(c);
            auto kinds = ObstacleKinds(*l);
            std::vector<SegmentType> distinct = kinds;
            // std::unique removes only neighbouring duplicates, so the kinds have to be sorted
            // first. The copy leaves kinds in track order.
            std::sort(distinct.begin(), distinct.end());
            distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
            EXPECT_LE(static_cast<int>(distinct.size()), k.maxKinds) << k.name << ", seed " << seed;
            for (SegmentType d : distinct)
                EXPECT_LE(std::count(kinds.begin(), kinds.end(), d), k.maxPerKind) << k.name << ", seed " << seed;
            // The dictionary is expected to hold one entry per distinct obstacle kind, however
            // often that kind was laid.
            EXPECT_EQ(l->TypeLevelDictionary().size(), distinct.size()) << k.name;
            tw.Clear();
        }
    }
}

TEST_F(TrackBuilderTest, FoodBalanceAddsFoodBelowTheTargetAndTakesItAwayAbove) {
    struct Case {
        const char* name;
        float target;
        int startFood;
        bool firstObstacleAddsFood;
    };
    // In the second case the start alone brings 10 against a target of 1, so the first obstacle
    // must take food away. Later ones are not checked there: two obstacles of -5 bring the sum to
    // 0, below the target again, and then adding food is right.
    for (const Case& k : {Case{"short of food", 100, 0, true}, Case{"already over the target", 1, 10, false}}) {
        for (int seed = 1; seed <= 10; ++seed) {
            engine::Random::Seed(static_cast<std::uint64_t>(seed));
            // Requested without obstacles because Catalogue gives all its obstacles the same food
            // value, while this test needs kinds that add and kinds that take away.
            auto c = Catalogue({});
            for (auto [kind, food] : {std::pair{SegmentType::Glass, 5}, {SegmentType::Beam, 5}, {SegmentType::Pit, -5},
                                      {SegmentType::Spinner, -5}})
                for (int i = 0; i < 3; ++i)
                    c->SegmentsFull().push_back(MakeSegment(engine::EnumName(kind) + std::to_string(i), kind, 1, food));
            c->StartSegment() = {{MakeSegment("FedStart", SegmentType::Start, 2, k.startFood), 0}};
            c->CountAss() = {k.target, 0};
            LevelController* l = tw.Build(c);
            const auto& placed = l->PlacedSegments();
            ASSERT_GE(placed.size(), 3u);
            // Index 0 is the start and index 1 a filler, so the first obstacle is at index 2. The
            // food check below would mean nothing on a filler.
            ASSERT_FALSE(game::IsFiller(placed[2].info._segmentType));
            EXPECT_EQ(placed[2].info._assHealthSegment > 0, k.firstObstacleAddsFood) << k.name << ", seed " << seed;
            if (k.firstObstacleAddsFood) {  // it stays short of 100 all along
                for (SegmentType kind : ObstacleKinds(*l))
                    EXPECT_TRUE(kind == SegmentType::Glass || kind == SegmentType::Beam) << k.name;
            }
            tw.Clear();
        }
    }
}

TEST_F(TrackBuilderTest, AFillerNeverStartsInTheLaneThePreviousSegmentLeft) {
    for (int seed = 1; seed <= 20; ++seed) {
        engine::Random::Seed(static_cast<std::uint64_t>(seed));
        // Built by hand because the segments from Catalogue have no entrance lanes, and without
        // lanes the rule cannot be broken.
        auto c = std::make_shared<LevelSegmentsConfig>();
        c->StartSegment() = {{MakeSegment("Start", SegmentType::Start, 1), 0}};
        for (int i = 0; i < 3; ++i) {
            c->SegmentsFull().push_back(MakeSegment("EatsRight" + std::to_string(i), SegmentType::Eats, 1, 0,
                                                    SegmentEntrance::Right, SegmentEntrance::Right));
            c->SegmentsFull().push_back(MakeSegment("EatsLeft" + std::to_string(i), SegmentType::Eats, 1, 0,
                                                    SegmentEntrance::Left, SegmentEntrance::Left));
            // The sole obstacle kind always leaves on the right and has no entry lane of its own,
            // so it can follow either filler.
            c->SegmentsFull().push_back(MakeSegment("GlassRight" + std::to_string(i), SegmentType::Glass, 1, 0,
                                                    SegmentEntrance::None, SegmentEntrance::Right));
        }
        c->SegmentsFull().push_back(MakeSegment("Down", SegmentType::Down));
        c->FinishConnect() = MakeSegment("Connect", SegmentType::FinishConnect);
        c->SumLenghtSegment() = {4, 4};
        c->CountObstacle() = c->SameObstacle() = 100;
        LevelController* l = tw.Build(c);
        const auto& placed = l->PlacedSegments();
        ASSERT_GE(placed.size(), 5u);
        // The track runs start, filler, Glass, filler. Glass at index 2 ends on the right, so the
        // filler at index 3 has to be one that starts on the left.
        EXPECT_EQ(placed[3].info._startEntrance, SegmentEntrance::Left) << "seed " << seed;
        tw.Clear();
    }
}

TEST_F(TrackBuilderTest, ARaisedStartBeginsUpstairsAndTheTrackComesDown) {
    auto c = Catalogue({SegmentType::Glass, SegmentType::Trampoline, SegmentType::Beam}, 3);
    c->StartSegment() = {{MakeSegment("StartUp", SegmentType::Up, 2), 0}};
    LevelController* l = tw.Build(c);
    engine::Transform* point = l->GetTransform().Find("PointStart");
    ASSERT_TRUE(point);
    // The start point is raised to the height of the upper floor, the same 7.2 expected of the
    // segments there.
    EXPECT_EQ(point->LocalPosition(), (engine::Vec3{0, 7.2f, 0}));
    const auto& placed = l->PlacedSegments();
    EXPECT_FLOAT_EQ(placed[0].position.y, 7.2f);
    // Finds the first ramp down, which splits the track in two: what comes before it lies at 7.2,
    // while the ramp itself and what follows lie at 0. The assertion after it protects the
    // dereference.
    auto down = std::find_if(placed.begin(), placed.end(),
                             [](const auto& p) { return p.info._segmentType == SegmentType::Down; });
    ASSERT_NE(down, placed.end());
    EXPECT_FLOAT_EQ(down->position.y, 0);
    for (auto it = placed.begin() + 1; it != down; ++it) {
        EXPECT_TRUE(it->upper);
        EXPECT_FLOAT_EQ(it->position.y, 7.2f);
        // The catalogue offers three trampolines, so their absence up here comes from the floor
        // rule and not from a lack of segments.
        EXPECT_NE(it->info._segmentType, SegmentType::Trampoline);
    }
    for (auto it = down + 1; it != placed.end(); ++it) EXPECT_FLOAT_EQ(it->position.y, 0);
}

TEST_F(TrackBuilderTest, AScriptedLevelLaysItsSequenceInOrder) {
    auto c = std::make_shared<LevelSegmentsConfig>();
    // Two sequences are given, and this build is expected to lay the first. The Pit of the second
    // must not appear, which the size of 3 confirms.
    c->SegmentConstructors() = {{MakeSegment("Start", SegmentType::Start, 2), MakeSegment("Glass", SegmentType::Glass, 1),
                                 MakeSegment("Beam", SegmentType::Beam, 3)},
                                {MakeSegment("Other", SegmentType::Pit, 1)}};
    LevelController* l = tw.Build(c, LevelType::SegmentsGenerate);
    const auto& placed = l->PlacedSegments();
    ASSERT_EQ(placed.size(), 3u);
    std::vector<float> z;
    for (const auto& p : placed) z.push_back(p.position.z / FLOOR);
    EXPECT_NEAR(z[0], 0, 1e-4);
    EXPECT_NEAR(z[1], 3, 1e-4);  // one extra step after the first
    EXPECT_NEAR(z[2], 4, 1e-4);
    // The start covers steps 0 to 2, Glass ends at 3 and Beam, with length 3, at 6. Half a step
    // more gives 6.5, the same rule as on a generated track.
    EXPECT_NEAR(l->PositionFinish().z / FLOOR, 6.5f, 1e-4);
    EXPECT_EQ(l->FinishTemplateIndex(), 2);
    // Scripted levels leave the usage table alone, so they neither tire out a kind nor shorten its
    // rest.
    EXPECT_TRUE(c->UseTypeSegment().empty());
}

TEST_F(TrackBuilderTest, ACustomLevelOnlyGetsItsFinishAtItsFinishPoint) {
    std::string error;
    auto t = engine::Template::Create(
        "test/custom.json",
        {{"type", "Template"},
         {"root", {{"name", "Custom"},
                   {"transform", {{"position", {0, 0, 5}}}},
                   {"components", {{{"type", "LevelController"}, {"_pointFinish", {{"ref", "PointFinish"}}}}}},
                   {"children", {{{"name", "PointFinish"}, {"transform", {{"position", {3, 1, 60}}}}}}}}}},
        &error);
    ASSERT_TRUE(t) << error;
    engine::Entity* level = engine::Instantiate(*t);
    auto* controller = level->GetComponent<LevelController>();
    EXPECT_TRUE(controller->PlacedSegments().empty());
    engine::Transform* finish = level->GetTransform().Find("FinishRegular");
    ASSERT_TRUE(finish);
    // Only the z of the finish point counts: 5 from the level root plus 60 from the child gives
    // 65, while its x of 3 and y of 1 are not carried over.
    EXPECT_EQ(finish->Position(), (engine::Vec3{0, 0, 65}));
}

TEST(BossPeriod, FightLevelsFollowThePeriod) {
    struct Case {
        engine::Vec2 period;
        std::vector<int> fights;
    };
    for (const Case& c : {Case{{3, 3}, {3, 6, 9, 12}}, Case{{2, 2}, {2, 4, 6, 8, 10, 12}}, Case{{5, 5}, {5, 10}},
                          Case{{4, 4}, {4, 8, 12}}}) {
        std::vector<int> fights;
        // Levels are counted from 1 here, so a period of 5 gives fights at 5 and 10 within the
        // twelve levels.
        for (int level = 1; level <= 12; ++level)
            if (LevelController::IsFightLevel(level, c.period)) fights.push_back(level);
        EXPECT_EQ(fights, c.fights) << c.period.x;
    }
}

TEST_F(TrackBuilderTest, BossLevelsTakeOneOfTheTwoFightFinishes) {
    auto c = Catalogue({SegmentType::Glass});
    std::set<int> fightTemplates;
    for (int completed = 0; completed < 12; ++completed) {
        game::Saves::LevelComplete().SetValue(completed);
        LevelController* l = tw.Build(c);
        // The level being built is one past the completed count, so counts of 2, 5, 8 and 11 lead
        // to the fights of levels 3, 6, 9 and 12.
        int level = completed + 1;
        EXPECT_EQ(l->IsFightFinish(), level % 3 == 0) << level;
        if (l->IsFightFinish()) fightTemplates.insert(l->FinishTemplateIndex());
        else EXPECT_EQ(l->FinishTemplateIndex(), 2) << level;
        tw.Clear();
    }
    // The loop above yields four fight levels, too few to rely on both templates turning up.
    // Twenty more builds of level 3 make a miss very unlikely.
    for (int i = 0; i < 20; ++i) {
        game::Saves::LevelComplete().SetValue(2);
        fightTemplates.insert(tw.Build(c)->FinishTemplateIndex());
        tw.Clear();
    }
    // Comparing the whole set shows both that each fight finish occurs and that the regular one,
    // index 2, never appears on a fight level.
    EXPECT_EQ(fightTemplates, (std::set<int>{0, 1}));
}

}  // namespace

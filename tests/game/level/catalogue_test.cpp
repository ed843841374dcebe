/*
 * Spoils a small working segment catalogue in one way at a time and checks that the damage is both
 * reported and survived. One table of bad cases drives two tests: the first reads the catalogue's
 * own problem list, the second builds a level from it and looks at the error log and the result.
 * Each case starts from a freshly made catalogue, so no damage carries over to the next. The
 * remaining tests send catalogue files through the asset checker and hold the authored catalogue
 * to the same rules.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "engine/content/assets.h"
#include "engine/core/log.h"
#include "game/level/level_controller.h"
#include "game/level/level_segments_config.h"
#include "track_fixture.h"

namespace {

using game::LevelSegmentsConfig;
using game::SegmentType;
using test::MakeSegment;

// Holds just what the checks ask for: a start entry at percentSegment 0, Eats as filler, a Down
// segment and a connector. The bad cases each take one of these away or add a faulty template, so
// a new rule in Problems() may need a matching entry here.
std::shared_ptr<LevelSegmentsConfig> SoundCatalogue() {
    auto c = std::make_shared<LevelSegmentsConfig>();
    c->StartSegment() = {{MakeSegment("Start", SegmentType::Start, 2), 0}};
    c->SegmentsFull() = {MakeSegment("Eats", SegmentType::Eats), MakeSegment("Glass", SegmentType::Glass),
                         MakeSegment("Beam", SegmentType::Beam), MakeSegment("Down", SegmentType::Down)};
    c->FinishConnect() = MakeSegment("Connect", SegmentType::FinishConnect);
    c->SumLenghtSegment() = {6, 6};
    c->SumLenghtSegmentUp() = {2, 2};
    c->CountObstacle() = c->SameObstacle() = 100;
    return c;
}

void RemoveKind(LevelSegmentsConfig& c, SegmentType kind) {
    // The SegmentLevel of each template is dereferenced, so this can only run on a list in which
    // every template has one.
    std::erase_if(c.SegmentsFull(), [&](const auto& t) { return game::SegmentLevel::Of(t)->_segmentType == kind; });
}

struct BadCatalogue {
    const char* name;
    std::function<void(LevelSegmentsConfig&)> spoil;
    const char* problem;   // named by the check
    const char* runtime;   // logged while building ("" when the check's own line is all)
};

// Built once on first use and shared by both tests; the spoil functions run later, on the
// catalogue they are given. The last case expects index 4 in its message because the sound
// catalogue already fills 0 to 3.
const std::vector<BadCatalogue>& BadCatalogues() {
    static const std::vector<BadCatalogue> cases = {
        {"no start at 0", [](LevelSegmentsConfig& c) { c.StartSegment()[0].percentSegment = 100; },
         "no entry with percentSegment 0", "no start segment for the draw"},
        {"no Down, raised start",
         [](LevelSegmentsConfig& c) {
             RemoveKind(c, SegmentType::Down);
             // The start is raised as well, so the track really gets stuck on the upper floor
             // while building. The problem list still names only the Down segment.
             c.StartSegment() = {{MakeSegment("StartUp", SegmentType::Up, 2), 0}};
         },
         "no Down segment", "on the upper floor; the track ends here"},
        {"no filler", [](LevelSegmentsConfig& c) { RemoveKind(c, SegmentType::Eats); }, "no filler",
         "no segment can follow Nothing"},
        {"no connector", [](LevelSegmentsConfig& c) { c.FinishConnect() = nullptr; }, "no connector", ""},
        {"a template without SegmentLevel",
         [](LevelSegmentsConfig& c) { c.SegmentsFull().push_back(test::MakeTemplate("Plain")); },
         "_segmentsFull/4: \"test/Plain.json\" has no SegmentLevel", ""},
    };
    return cases;
}

TEST(CatalogueCheck, ASoundCatalogueHasNoProblems) {
    test::GameTestWorld world;
    EXPECT_TRUE(SoundCatalogue()->Problems().empty());
}

TEST(CatalogueCheck, NamesWhatKeepsTheBuilderFromWorking) {
    test::GameTestWorld world;
    for (const BadCatalogue& k : BadCatalogues()) {
        auto c = SoundCatalogue();
        k.spoil(*c);
        auto problems = c->Problems();
        // Exactly one problem, so a single fault must not set off other rules as well.
        ASSERT_EQ(problems.size(), 1u) << k.name;
        EXPECT_NE(problems[0].find(k.problem), std::string::npos) << k.name << ": " << problems[0];
    }
}

TEST(CatalogueCheck, BadCatalogueBuildsLogAndEnd) {
    for (const BadCatalogue& k : BadCatalogues()) {
        test::TrackWorld tw;
        auto c = SoundCatalogue();
        k.spoil(*c);
        // Has to exist before Build so that it catches what is logged during building.
        test::ErrorLog log;
        game::LevelController* level = tw.Build(c);
        EXPECT_TRUE(log.Has(k.problem)) << k.name;
        // An empty string means the case has no further message to look for.
        if (*k.runtime) {
            EXPECT_TRUE(log.Has(k.runtime)) << k.name;
        }
        // A bound well above what these short lengths need; it shows that building came to an end
        // instead of adding segments without limit.
        EXPECT_LT(level->PlacedSegments().size(), 50u) << k.name;
        EXPECT_EQ(level->FinishTemplateIndex(), 2) << k.name;  // the level can still be finished
    }
}

TEST(CatalogueCheck, TheContentCheckerReportsABadCatalogueFile) {
    std::string dir = test::MakeTempDir("bad-catalogue");
    test::WriteFile(dir, "segments/eats.json", R"({ "type": "Template", "root": { "name": "Eats",
        "components": [ { "type": "SegmentLevel", "_segmentType": "Eats", "_lenghtSegment": 1 } ] } })");
    // The Eats segment doubles as the start at percentSegment 0 and as the filler, which leaves
    // only the Down segment and the connector to be reported. The leading comment line is part of
    // the file, so the parser has to accept it.
    test::WriteFile(dir, "settings/no_down.json", R"(// no way down, no connector
        { "type": "LevelSegmentsConfig",
          "_startSegment": [ { "SegmentLevelStart": { "asset": "segments/eats.json" }, "percentSegment": 0 } ],
          "_segmentsFull": [ { "asset": "segments/eats.json" } ] })");
    test::WriteFile(dir, "settings/sequence.json", R"({ "type": "LevelSegmentsConfig",
          "_segmentConstructors": [ [ { "asset": "segments/eats.json" } ] ] })");
    test::GameTestWorld world({dir, false});
    engine::Assets::SetRoot(dir);
    std::string report = engine::Assets::Check("settings/no_down.json");
    EXPECT_NE(report.find("settings/no_down.json"), std::string::npos) << report;
    EXPECT_NE(report.find("no Down segment"), std::string::npos) << report;
    EXPECT_NE(report.find("no connector"), std::string::npos) << report;
    // An empty report means no problems. This file has neither start, Down segment nor connector,
    // yet passes because it only lists a fixed sequence.
    EXPECT_EQ(engine::Assets::Check("settings/sequence.json"), "");  // a scripted level's sequence alone is fine
    engine::Assets::ClearCache();
    // With an error code remove_all does not throw, so a failed clean-up cannot fail the test.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

TEST(CatalogueCheck, TheAuthoredCatalogueIsSound) {
    test::GameTestWorld world;
    auto c = engine::Assets::Load<LevelSegmentsConfig>("settings/segment_catalogue.json");
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->Problems().empty());
    // Every kind the builder knows has a segment, the ramps and the connector included.
    std::vector<SegmentType> kinds;
    for (const auto& t : c->SegmentsFull()) kinds.push_back(game::SegmentLevel::Of(t)->_segmentType);
    for (const auto& s : c->StartSegment()) kinds.push_back(game::SegmentLevel::Of(s.SegmentLevelStart)->_segmentType);
    kinds.push_back(game::SegmentLevel::Of(c->FinishConnect())->_segmentType);
    // Walks the registered enum members instead of a fixed list, so a newly added kind fails here
    // until the catalogue has a segment for it. Nothing is skipped because it stands for no
    // segment.
    for (const auto& m : engine::EnumMembers<SegmentType>()) {
        auto k = static_cast<SegmentType>(m.value);
        if (k == SegmentType::Nothing) continue;
        EXPECT_NE(std::count(kinds.begin(), kinds.end(), k), 0) << m.name;
    }
}

}  // namespace

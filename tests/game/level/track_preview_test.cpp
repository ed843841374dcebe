/*
 * Runs the track preview over a reduced copy of the real assets and checks the JSON report it
 * prints. WiredAssets prepares the copy, the fixture mounts it in a test world, and Preview turns
 * the printed text back into JSON. ExpectTrackRules then walks the report in level order, carrying
 * a usage table from one generated level to the next, so the levels must be consecutive and start
 * from a fresh catalogue state. Other tests cover the saved preferences, which a preview must
 * leave untouched, and a count of zero.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/content/assets.h"
#include "engine/content/fields.h"
#include "engine/content/json.h"
#include "engine/core/random.h"
#include "engine/platform/preferences.h"
#include "game/core/saves/saves.h"
#include "game/level/track_preview.h"
#include "support/game_test_world.h"
#include "track_fixture.h"

namespace {

using game::SegmentType;

// Names from the report are mapped back to enum values. Each must be a known name, because the
// lookup result is dereferenced directly.
std::vector<test::TrackStep> StepsOf(const engine::Json& level) {
    std::vector<test::TrackStep> steps;
    for (const engine::Json& s : level["segments"])
        steps.push_back({*engine::EnumFromName<SegmentType>(s["kind"].get<std::string>()), s["upper"].get<bool>(),
                         *engine::EnumFromName<game::SegmentEntrance>(s["start"].get<std::string>()),
                         *engine::EnumFromName<game::SegmentEntrance>(s["end"].get<std::string>())});
    return steps;
}

// The real assets with the game scene reduced to the settings, the finish table, the level manager
// and the palette manager, the pool being the generated levels.
std::string WiredAssets() {
    namespace fs = std::filesystem;
    std::string dir = test::MakeTempDir("preview-assets");
    fs::copy(SNACK_ASSETS_DIR, dir, fs::copy_options::recursive);
    // The text is read completely before the same path is opened for writing, which truncates the
    // file. The last two parse arguments make bad input throw and let comments in the assets be
    // skipped; the rewritten file has none.
    auto edit = [&](const std::string& path, auto change) {
        std::ifstream in(dir + "/" + path);
        std::stringstream text;
        text << in.rdbuf();
        engine::Json doc = engine::Json::parse(text.str(), nullptr, true, true);
        change(doc);
        std::ofstream(dir + "/" + path) << doc.dump(1);
    };
    edit("settings/level_settings.json", [](engine::Json& d) {
        d["levels"] = {"levels/generated_sequence.json", "levels/generated_auto.json"};
    });
    // Only what the preview reads from the game scene, so other subsystems' content stays out of it.
    edit("scenes/game.json", [](engine::Json& d) {
        engine::Json kept = engine::Json::array();
        for (engine::Json& e : d["entities"]) {
            if (!e.contains("components")) continue;
            // Components are edited in place before push_back copies their entity, so the copy
            // carries the edits. The break keeps an entity with several matching components from
            // being added twice.
            for (engine::Json& c : e["components"]) {
                if (c["type"] == "GameAssets")
                    c = {{"type", "GameAssets"},
                         {"Finish", {{{"asset", "finish/boss_ass.json"}}, {{"asset", "finish/boss_palm.json"}},
                                     {{"asset", "finish/regular.json"}}}}};
                if (c["type"] == "LevelManager") c["_numberlevelLoop"] = 1;
                if (c["type"] == "GameSettingsManager" || c["type"] == "GameAssets" || c["type"] == "LevelManager") {
                    kept.push_back(e);
                    break;
                }
            }
        }
        kept.push_back({{"template", "palettes/palitra_manager.json"}});
        d["entities"] = kept;
    });
    return dir;
}

class TrackPreviewTest : public ::testing::Test {
protected:
    // A failed run is recorded together with its error text, but parsing still goes ahead, so
    // output that is not complete JSON also throws here.
    engine::Json Preview(int levels) {
        std::ostringstream out;
        std::string error;
        EXPECT_TRUE(game::PrintTracks(levels, out, &error)) << error;
        return engine::Json::parse(out.str());
    }
    ~TrackPreviewTest() override {
        // The error_code overload reports a failed removal through ec instead of throwing out of
        // the destructor.
        std::error_code ec;
        std::filesystem::remove_all(assets, ec);
    }
    // Declared before world, because the world is constructed with this directory.
    std::string assets = WiredAssets();
    test::GameTestWorld world{{assets}};
};

// Every generated track keeps its shape and the rest rule of the main catalogue holds from level to
// level; boss finishes and palettes follow the default switches (period_3, a palette every 6 levels,
// 4 palettes).
void ExpectTrackRules(const engine::Json& report) {
    // The usage table as the builder keeps it: kinds placed by the main loop, fillers and Down aside.
    std::map<SegmentType, int> used;
    const auto catalogue = engine::Assets::LoadJson("settings/segment_catalogue.json");
    const int rest = (*catalogue)["_useRepeatObstacle"], extra = (*catalogue)["_anExceptionObstacle"];
    int generated = 0;
    for (const engine::Json& level : report) {
        const int number = level["level"];
        EXPECT_EQ(level["finish"] == "fight", number % 3 == 0) << "level " << number;
        // Index 2 is finish/regular.json, the third entry that WiredAssets writes to the Finish
        // list; levels 3, 6, 9 and so on use one of the others.
        EXPECT_EQ(level["finishTemplate"].get<int>() == 2, number % 3 != 0) << "level " << number;
        // Levels 1 to 6 give palette 0, 7 to 12 give 1, and level 25 is back at 0.
        EXPECT_EQ(level["palette"], ((number - 1) / 6) % 4) << "level " << number;
        if (level["levelType"] != "AutoGenerate") continue;
        ++generated;
        auto steps = StepsOf(level);
        for (const std::string& p : test::TrackProblems(steps)) ADD_FAILURE() << "level " << number << ": " << p;

        std::vector<SegmentType> barred;
        // A kind whose count has reached rest is barred, and its count then keeps rising by one
        // per generated level until it is erased. With rest 2 and extra 1, a count of 2 bars the
        // kind and becomes 3; the next level bars it again and erases it; the level after that may
        // use it. So a kind rests for extra + 1 generated levels. Both branches move the iterator
        // on themselves, which is why the loop header does not.
        for (auto it = used.begin(); it != used.end();) {
            if (it->second < rest) {
                ++it;
                continue;
            }
            barred.push_back(it->first);
            if (it->second < rest + extra) ++(it++)->second;
            else it = used.erase(it);
        }
        std::vector<SegmentType> placed;
        // Leaves out the first step and the last two. Writing i + 2 < size rather than subtracting
        // from the unsigned size keeps very short tracks from wrapping around.
        for (std::size_t i = 1; i + 2 < steps.size(); ++i) {
            SegmentType k = steps[i].kind;
            if (game::IsFiller(k) || k == SegmentType::Down) continue;
            EXPECT_EQ(std::count(barred.begin(), barred.end(), k), 0)
                << "level " << number << ": " << engine::EnumName(k) << " should be resting";
            if (std::count(placed.begin(), placed.end(), k) == 0) placed.push_back(k);
        }
        // Counted after the whole level and once per kind, so repeats within one level neither bar
        // the kind nor use up its allowance faster.
        for (SegmentType k : placed) ++used[k];
    }
    // At most nine levels may be of another type, so a report of 60 needs at least 51 generated
    // ones. This keeps the checks above from passing by being skipped.
    EXPECT_GT(generated, static_cast<int>(report.size()) - 10);
}

TEST_F(TrackPreviewTest, SixtyConsecutiveLevelsKeepTheTrackRules) {
    for (std::uint64_t seed : {1, 7, 42}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        engine::Random::Seed(seed);
        engine::Assets::ClearCache();  // a fresh launch: the catalogue's working state starts over
        engine::Json report = Preview(60);
        ASSERT_EQ(report.size(), 60u);
        ExpectTrackRules(report);
    }
}

TEST_F(TrackPreviewTest, LeavesThePreferencesAsTheyWere) {
    game::Saves::LevelComplete().SetValue(7);
    game::Saves::PeriodShowBoss().SetValue("period_2");
    engine::Json before = engine::Preferences::Instance().ToJson();
    engine::Json report = Preview(4);
    // The seven completed levels do not shift the numbering: a report starting at level 8 would
    // have its fights at indexes 0 and 2 instead.
    EXPECT_EQ(report[1]["finish"], "fight");  // level 2 with "period_2"
    EXPECT_EQ(report[2]["finish"], "regular");
    EXPECT_EQ(engine::Preferences::Instance().ToJson(), before);
    // A second Preferences object loads from the data directory, so the stored state is compared
    // as well as the one in memory.
    engine::Preferences reread;
    reread.Load(world.DataDir());
    EXPECT_EQ(reread.ToJson(), before);
}

TEST_F(TrackPreviewTest, RefusesANonPositiveCount) {
    std::ostringstream out;
    std::string error;
    EXPECT_FALSE(game::PrintTracks(0, out, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(out.str().empty());
}

}  // namespace

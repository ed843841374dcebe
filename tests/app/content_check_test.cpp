// The content checker on copies of the shipped content with one fault each: content the game cannot
// use never passes, and every fault is reported once, where it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>

#include "run_program.h"
#include "support/test_world.h"

namespace fs = std::filesystem;

namespace {
using app_test::Read;
using app_test::RunResult;

// Runs the checker as a program of its own, so the tests judge what a user gets: the exit code and
// the printed lines.
RunResult Check(const std::string& assets) { return app_test::Run(app_test::kChecker + " --assets " + assets); }

// Moves on by one character after each hit, so overlapping matches count too: "aa" is found twice
// in "aaa".
size_t Occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Changes the first match only. The text must be present: if the shipped file is reworded, the
// test fails here and names the file instead of checking a copy that was never damaged. The ASSERT
// leaves only this helper, so the calling test goes on, already marked as failed.
void Replace(const std::string& file, const std::string& from, const std::string& to) {
    std::string text = Read(file);
    size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " not in " << file;
    test::WriteFile(fs::path(file).parent_path().string(), fs::path(file).filename().string(),
                    text.replace(at, from.size(), to));
}

// The ground for the tests below: since the untouched content gives no error, whatever is reported
// on a damaged copy comes from the damage.
TEST(ContentCheck, TheShippedContentPasses) {
    RunResult r = Check(SNACK_ASSETS_DIR);
    EXPECT_EQ(r.code, 0) << r.output;
}

TEST(ContentCheck, ContentTheGameCannotUseFailsWithOneLineSayingWhy) {
    struct Case {
        const char* what;
        // Gets the path of a fresh copy and puts exactly one fault into it. A second one would add
        // a line and break the count at the end of the loop.
        std::function<void(const std::string& assets)> damage;
        std::string line;  // must appear exactly once
    };
    // Positions in the expected lines count from 0, so /levels/1 is the second entry of the pool.
    const std::vector<Case> cases = {
        {"empty build list",
         [](const std::string& a) { test::WriteFile(a, "build.json", R"({"type": "BuildSettings", "scenes": []})"); },
         "build.json: /scenes: the build list is empty: the game has no start-up scene"},
        {"a folder in place of the build list",
         [](const std::string& a) {
             // The file has to go first, as a directory cannot be created under a name that is
             // taken.
             fs::remove(a + "/build.json");
             fs::create_directories(a + "/build.json/inside");
         },
         "build.json: not a file: the game has no build list"},
        {"empty level pool",
         [](const std::string& a) {
             test::WriteFile(a, "settings/level_settings.json", R"({"type": "LevelSettings", "levels": []})");
         },
         "settings/level_settings.json: /levels: the level pool is empty: no level can be placed"},
        {"pool entry that is no template",
         [](const std::string& a) {
             Replace(a + "/settings/level_settings.json", "levels/tutorial_2.json", "settings/segment_catalogue.json");
         },
         "settings/level_settings.json: /levels/1: \"settings/segment_catalogue.json\": not a template"},
        {"pool entry that does not exist",
         [](const std::string& a) { Replace(a + "/settings/level_settings.json", "levels/tutorial_2.json", "levels/gone.json"); },
         "settings/level_settings.json: /levels/1: \"levels/gone.json\": file not found"},
        {"scripted level without a segment sequence",
         [](const std::string& a) {
             // The match takes in the comma before the member, so the file stays valid JSON and
             // the missing sequence is its only fault. It also spans a line break with its
             // indentation, so laying out that file differently means changing this text.
             Replace(a + "/levels/generated_sequence.json",
                     R"(,
        "_levelSegmentsConfig": { "asset": "settings/segment_catalogue.json" })", "");
         },
         "levels/generated_sequence.json: /root: a scripted level (SegmentsGenerate) needs a segment sequence"},
        {"unknown enum member",
         [](const std::string& a) {
             Replace(a + "/levels/generated_sequence.json", R"("SegmentsGenerate")", R"("Scripted")");
         },
         "levels/generated_sequence.json: /root/components/0/_levelType: unknown member \"Scripted\" (one of Custom, "
         "AutoGenerate, SegmentsGenerate)"},
        {"a broken file that others use",
         [](const std::string& a) {
             // Other files use this catalogue and fail with it, yet the one line expected is the
             // one at the source of the fault.
             Replace(a + "/settings/segment_catalogue.json", R"("_countObstacle": 4,)", R"("_countObstacle": "four",)");
         },
         "settings/segment_catalogue.json: /_countObstacle: expected an integer, got a string"},
        {"a privacy policy page the game does not ship",
         [](const std::string& a) {
             Replace(a + "/scenes/startup.json", R"("_urlAndroid": "legal/privacy_policy.html")",
                     R"("_urlAndroid": "legal/privacy.html")");
         },
         "/_urlAndroid: \"legal/privacy.html\" is neither an http(s) address nor an .html file under the assets folder"},
        {"a privacy policy outside the assets folder",
         [](const std::string& a) {
             // From the copy, which is itself named "assets", this path leads back to the real
             // page. The file can be found, so the refusal has to come from the path leaving the
             // folder.
             Replace(a + "/scenes/startup.json", R"("_urlAndroid": "legal/privacy_policy.html")",
                     R"("_urlAndroid": "../assets/legal/privacy_policy.html")");
         },
         "/_urlAndroid: \"../assets/legal/privacy_policy.html\" is neither an http(s) address nor an .html file"},
        {"a game sound the sound bank lacks",
         [](const std::string& a) {
             Replace(a + "/scenes/game.json", R"("type": "GameSounds")", R"("type": "GameSounds", "_win": "fanfare")");
         },
         "/_win: no sound \"fanfare\" in the sound bank"},
        {"an obstacle threshold of the wrong type",
         [](const std::string& a) {
             Replace(a + "/segments/glass_a.json", R"("_breakingMin": 4)", R"("_breakingMin": "four")");
         },
         "segments/glass_a.json: /root/children/2/components/1/_breakingMin: expected an integer, got a string"},
        {"an obstacle field no obstacle has",
         [](const std::string& a) {
             // Only the key is changed. If unknown keys were passed over, the obstacle would
             // quietly run without its authored value.
             Replace(a + "/segments/iron_wall.json", R"("_countBreak": 1)", R"("_countBreaks": 1)");
         },
         "segments/iron_wall.json: /root/children/2/components/1/_countBreaks: unknown field"},
        {"a trampoline's flight time of the wrong type",
         [](const std::string& a) { Replace(a + "/segments/trampoline.json", R"("_duration": 0.8)", R"("_duration": "long")"); },
         "segments/trampoline.json: /root/children/3/components/1/_duration: expected a number, got a string"},
        {"a misspelt spinner field",
         [](const std::string& a) {
             Replace(a + "/segments/spinner.json", R"("_punchDuration": 1)", R"("_punchDurations": 1)");
         },
         "segments/spinner.json: /root/children/2/children/0/components/1/_punchDurations: unknown field"},
        {"a beam without the point its walk begins at",
         [](const std::string& a) {
             // The match includes the comma and space after the member, which keeps the rest of
             // the object valid.
             Replace(a + "/segments/beam.json", R"("_startPoint": { "ref": "StartPoint" }, )", "");
         },
         "segments/beam.json: /root/children/4/components/1/_startPoint: a beam needs the point where the walk along it "
         "begins"},
    };
    const std::string dir = test::MakeTempDir("check");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string assets = dir + "/assets";
        // Each case starts from clean content. Removing the old copy also keeps fs::copy from
        // failing on files that already exist, which it does unless told to overwrite.
        fs::remove_all(assets);
        fs::copy(SNACK_ASSETS_DIR, assets, fs::copy_options::recursive);
        c.damage(assets);
        RunResult r = Check(assets);
        EXPECT_EQ(r.code, 1) << r.output;
        EXPECT_EQ(Occurrences(r.output, c.line), 1u) << r.output;
        // One fault, one line: nothing else is listed besides the summary.
        EXPECT_EQ(Occurrences(r.output, "\n"), 2u) << r.output;
    }
}

TEST(ContentCheck, FilesThatFailOnlyThroughABrokenFileAreCountedNotListed) {
    const std::string assets = test::MakeTempDir("check") + "/assets";
    fs::copy(SNACK_ASSETS_DIR, assets, fs::copy_options::recursive);
    // An unknown key is added and the real one is kept, so the catalogue fails on that key alone.
    Replace(assets + "/settings/segment_catalogue.json", R"("_countObstacle": 4,)", R"("_countObstacle": 4, "bogus": 1,)");
    RunResult r = Check(assets);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(Occurrences(r.output, "/bogus: unknown field"), 1u) << r.output;
    // The 2 is the number of shipped files that depend on the catalogue, so content that starts or
    // stops using it changes this text.
    EXPECT_NE(r.output.find("1 with errors, 2 more that fail only because a file they use does"), std::string::npos)
        << r.output;
}

TEST(ContentCheck, AMissingOrEmptyAssetsFolderIsAnError) {
    const std::string dir = test::MakeTempDir("check");
    RunResult missing = Check(dir + "/nowhere");
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.output.find("assets folder not found: " + dir + "/nowhere"), std::string::npos) << missing.output;
    // The folder does hold a file, just none that counts as content, so the check cannot rest on
    // the folder listing being empty.
    test::WriteFile(dir, "empty/readme.txt", "no content here");
    RunResult empty = Check(dir + "/empty");
    EXPECT_EQ(empty.code, 1);
    EXPECT_NE(empty.output.find(dir + "/empty: no content files"), std::string::npos) << empty.output;
}

TEST(ContentCheck, AButtonMessageNoComponentOfItsTargetAnswersFailsWithFilePathAndTheKnownNames) {
    // Uses a small content folder kept for this test, not a damaged copy of the shipped one, so
    // the expected path and names do not change with the game's content.
    RunResult r = Check(std::string(SNACK_FIXTURES_DIR) + "/misspelt_message");
    EXPECT_EQ(r.code, 1) << r.output;
    // The message is matched to a handler by name, so a typo would leave the button without
    // effect. The report therefore gives the target and the names it does answer to.
    EXPECT_NE(r.output.find("panels/start_panel.json: /root/children/0/components/3/_message: message \"OnTapToPlai\" "
                            "has no handler on \"StartPanel\" (it answers: OnTapToPlay)"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("1 with errors"), std::string::npos) << r.output;
}

}  // namespace

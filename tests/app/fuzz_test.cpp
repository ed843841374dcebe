// Damaged content and damaged saves, many of them: the checker and a short run of the real game on
// each never crash, hang or trip a sanitizer. The cases are generated from fixed seeds, so a
// failure names what it did and happens again on the next run.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/content/fields.h"
#include "engine/core/log.h"
#include "engine/platform/data_folder.h"
#include "game/core/saves/save_records.h"
#include "game/core/saves/serializer.h"
#include "run_program.h"
#include "support/test_world.h"

namespace fs = std::filesystem;
using engine::Json;

namespace {

// What a sanitizer, an abort or a hang leaves in the output or the exit status.
std::string Trouble(const app_test::RunResult& r, std::initializer_list<int> allowedCodes) {
    // The marks are searched before the exit status because a report may come with a code the
    // caller allows: a run that prints "runtime error:" and still exits 0 is trouble.
    for (const char* mark : {"AddressSanitizer", "LeakSanitizer", "runtime error:", "terminate called"})
        if (r.output.find(mark) != std::string::npos) return std::string("reported \"") + mark + "\"";
    if (r.signal) return "ended by signal " + std::to_string(r.signal);
    // 124 is what `timeout` exits with when it had to stop the command, so this holds only for
    // commands run under it.
    if (r.code == 124) return "did not end";
    // A crash under the shell may also arrive here instead of as a signal, since shells report a
    // child killed by signal n as code 128 + n, for example 139 for signal 11.
    if (std::find(allowedCodes.begin(), allowedCodes.end(), r.code) == allowedCodes.end())
        return "exit code " + std::to_string(r.code);
    return "";
}

// Every node of a document with its JSON pointer.
void Nodes(Json& j, const std::string& at, std::vector<std::pair<std::string, Json*>>& out) {
    // The node itself goes in before its children, so the list is never empty and its first entry
    // is the root, with an empty path. The pointers lead into the caller's document and hold only
    // while its containers are not changed.
    out.emplace_back(at, &j);
    if (j.is_object())
        for (auto it = j.begin(); it != j.end(); ++it) Nodes(it.value(), at + "/" + it.key(), out);
    else if (j.is_array())
        for (std::size_t i = 0; i < j.size(); ++i) Nodes(j[i], at + "/" + std::to_string(i), out);
}

// Damages `text` and says how. Most damage keeps the JSON valid, so it reaches what reads it.
std::string Damage(std::string& text, std::mt19937& random) {
    // `n` must be at least 1: with 0, `n - 1` wraps round to the largest size_t. Hence the
    // emptiness checks before the calls below.
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    // Out of ten kinds, 0 and 1 damage raw bytes, 2 nests deeply, 3 to 6 replace a value, and 7 to
    // 9 change a container where the chosen node allows it.
    const int kind = int(pick(10));
    if (kind == 0) {
        // The cut is below the size, so text that isn't empty loses at least one byte, and a cut
        // at 0 leaves an empty file.
        std::size_t cut = text.empty() ? 0 : pick(text.size());
        text.resize(cut);
        return "cut at byte " + std::to_string(cut);
    }
    if (kind == 1) {
        for (int i = 0; i < 4 && !text.empty(); ++i) text[pick(text.size())] = char(pick(256));
        return "four random bytes";
    }
    // Parses without exceptions and accepts comments. Comments are not kept in the document, so
    // the dumps below write the text without them.
    Json doc = Json::parse(text, nullptr, false, true);
    if (doc.is_discarded()) {
        text += std::string(8, '\xff');
        return "junk after unparsable text";
    }
    std::vector<std::pair<std::string, Json*>> nodes;
    Nodes(doc, "", nodes);
    // Only this one node may be changed: altering a container can leave the other collected
    // pointers dangling.
    auto& [at, node] = nodes[pick(nodes.size())];
    if (kind == 2) {  // spliced in as text: building it as a document would recurse here
        // The mark includes the quotes, as the dump writes them, so the whole string token is
        // replaced by the brackets.
        const std::string mark = "\"@deep@\"";
        *node = "@deep@";
        text = doc.dump(1);
        text.replace(text.find(mark), mark.size(), std::string(20000, '[') + std::string(20000, ']'));
        return "set " + at + " to 20000 nested arrays";
    }
    // Built once and only read afterwards, so the worker threads can share it. The integers sit on
    // both sides of the 32-bit signed limit, and 1e-320 is a subnormal double.
    static const std::vector<Json> values = {nullptr, true, false, 0, -1, 2147483647, 2147483648LL, -2147483648LL,
                                             1e308, -1e308, 1e-320, 0.5, "", "x", "levels/generated_auto.json",
                                             "settings/segment_catalogue.json", std::string(5000, 'a'),
                                             Json::array(), Json::object(), Json::array({1, 2, 3}),
                                             Json{{"ref", "Nowhere"}}, Json{{"asset", "nowhere.json"}}};
    std::string what;
    if (kind <= 6) {
        Json v = values[pick(values.size())];
        // Shortened to 40 characters so that the 5000-letter string doesn't swamp the failure
        // message.
        what = "set " + at + " to " + v.dump().substr(0, 40);
        *node = v;
    } else if (kind == 7 && node->is_object() && !node->empty()) {
        auto it = std::next(node->begin(), std::ptrdiff_t(pick(node->size())));
        // The key has to be read before the erase, which invalidates the iterator.
        what = "removed " + at + "/" + it.key();
        node->erase(it);
    } else if (kind == 8 && node->is_array() && !node->empty()) {
        what = "emptied " + at;
        node->clear();
    } else if (node->is_array() && !node->empty()) {
        // A copy, not a reference, because push_back may move the array's elements. An array of 3
        // ends up with 53.
        Json copy = (*node)[pick(node->size())];
        for (int i = 0; i < 50; ++i) node->push_back(copy);
        what = "repeated an element of " + at + " 50 times";
    } else {
        // Kinds 7 to 9 end here when the node doesn't suit them, such as kind 8 on an object or
        // kind 9 on a number.
        what = "set " + at + " to -1e9";
        *node = -1e9;
    }
    text = doc.dump(1);
    return what;
}

std::vector<std::string> JsonFiles(const std::string& root) {
    std::vector<std::string> files;
    for (auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(fs::relative(e.path(), root).string());
    // Directory order is unspecified; sorting makes the same random index choose the same file on
    // each run.
    std::sort(files.begin(), files.end());
    return files;
}

// Workers draw case numbers from a shared counter, damage one file per case and run the checker,
// then the game. Failures are gathered under a mutex and reported once the threads have joined.
TEST(Fuzz, DamagedContentAndPreferencesNeverCrashTheCheckerOrTheGame) {
    const int kCases = 16, kWorkers = 4;
    const std::string dir = test::MakeTempDir("fuzz");
    test::WriteFile(dir, "input.json", R"([{"t": 0.3, "type": "down", "x": 270, "y": 400},
                                           {"t": 0.6, "type": "move", "x": 320, "y": 400},
                                           {"t": 1.2, "type": "move", "x": 200, "y": 400},
                                           {"t": 1.8, "type": "up", "x": 200, "y": 400}])");
    // A real save to damage: what the game wrote after a short run.
    const std::string savedRun = dir + "/saved";
    app_test::RunResult first = app_test::Exec("--headless --frames 60 --data-dir " + savedRun);
    ASSERT_EQ(first.code, 0) << first.output;
    const std::string savedPrefs = app_test::Read(savedRun + "/prefs.json");
    const std::vector<std::string> content = JsonFiles(SNACK_ASSETS_DIR);

    std::mutex failuresMutex;
    std::vector<std::string> failures;
    std::atomic<int> next{0};
    auto worker = [&](int id) {
        const std::string assets = dir + "/assets" + std::to_string(id);
        // Each worker damages its own copy of the assets, so no case sees another worker's damage.
        fs::copy(SNACK_ASSETS_DIR, assets, fs::copy_options::recursive);
        for (int c; (c = next++) < kCases;) {
            // Seeded by the case number, not the worker, so it doesn't matter which thread takes
            // the case.
            std::mt19937 random(20261224u + unsigned(c));
            const std::string data = dir + "/data" + std::to_string(c);
            fs::create_directories(data);
            std::string prefs = Json::parse(savedPrefs).dump();
            std::string file, what;
            // Cases 3, 7, 11 and 15 damage the save; the other twelve damage a content file.
            if (c % 4 == 3) {  // a damaged save with the shipped content
                file = "prefs.json";
                what = Damage(prefs, random);
            } else {
                file = content[std::uniform_int_distribution<std::size_t>(0, content.size() - 1)(random)];
                Json p = Json::parse(prefs);
                p["Level"] = int(random() % 6);  // scripted and generated levels, fight finishes
                p["PrivacyPolicy"] = 1;
                prefs = p.dump();
                std::string text = app_test::Read(assets + "/" + file);
                what = Damage(text, random);
                test::WriteFile(assets, file, text);
            }
            test::WriteFile(data, "prefs.json", prefs);
            const std::string label = "case " + std::to_string(c) + ": " + file + ": " + what;
            app_test::RunResult check = app_test::Run("timeout 60 " + app_test::kChecker + " --assets " + assets);
            // Exit code 1 is accepted as well as 0: damaged input may be refused, as long as the
            // program ends in an orderly way.
            std::string trouble = Trouble(check, {0, 1});
            app_test::RunResult game;
            // The game runs only if the checker had no trouble, so a case adds at most one
            // failure.
            if (trouble.empty()) {
                game = app_test::Run("timeout 60 " + app_test::kGame + " --headless --frames 150 --seed " + std::to_string(c) +
                                     " --assets " + assets + " --data-dir " + data + " --input " + dir + "/input.json");
                trouble = Trouble(game, {0, 1});
                if (!trouble.empty()) trouble = "the game " + trouble + "\n" + game.output.substr(0, 3000);
            } else {
                trouble = "the checker " + trouble + "\n" + check.output.substr(0, 3000);
            }
            if (!trouble.empty()) {
                std::lock_guard lock(failuresMutex);
                failures.push_back(label + ": " + trouble);
            }
            // Puts the shipped file back, so the worker's next case starts from undamaged content
            // with a single damaged file.
            if (file != "prefs.json") fs::copy_file(fs::path(SNACK_ASSETS_DIR) / file, assets + "/" + file,
                                                    fs::copy_options::overwrite_existing);
            fs::remove_all(data);
        }
    };
    std::vector<std::thread> workers;
    for (int i = 0; i < kWorkers; ++i) workers.emplace_back(worker, i);
    // The threads use this function's locals by reference, so they must end before it returns.
    // After the joins `failures` can be read without the lock.
    for (auto& w : workers) w.join();
    for (const std::string& f : failures) ADD_FAILURE() << f;
}

// The meta-game's records: whatever a file holds, loading gives a record or nothing, and a file
// that gives nothing is kept aside for inspection.
TEST(Fuzz, DamagedSaveRecordsLoadAsARecordOrNothing) {
    const std::string dir = test::MakeTempDir("fuzz-dat");
    std::string error;
    ASSERT_TRUE(engine::DataFolder::Use(dir, &error)) << error;
    game::LocationSaveData good;
    good.Id = "loc_1";
    good.cost = 40;
    for (int i = 0; i < 3; ++i) good.Data.push_back(game::EntitySaveData{i + 1, 100 + i, 0});
    ASSERT_TRUE(game::Serializer::Save("loc_1", good));
    // The intact bytes are read once and copied for each case, so damage doesn't add up over the
    // 300 rounds.
    const std::string bytes = app_test::Read(game::Serializer::PathOf("loc_1"));
    engine::Log::SetEchoToStderr(false);
    for (unsigned c = 0; c < 300; ++c) {
        std::mt19937 random(7000u + c);
        std::string damaged = bytes;
        const std::string what = Damage(damaged, random);
        // Writes the file anew each round, which also brings it back after a round in which it was
        // set aside.
        test::WriteFile(dir, "loc_1.dat", damaged);
        std::optional<game::LocationSaveData> loaded = game::Serializer::Load<game::LocationSaveData>("loc_1");
        // A record that does load is not compared with `good`, since damage may leave a readable
        // file with other values. Only a failed load has a further condition: the file must be
        // gone from its usual name.
        if (!loaded) {
            EXPECT_FALSE(game::Serializer::IsFileExist("loc_1")) << c << ": " << what << ": not kept aside";
        }
    }
    // The echo setting outlives this test, so it is turned back on for whatever runs next in the
    // process.
    engine::Log::SetEchoToStderr(true);
}

}  // namespace

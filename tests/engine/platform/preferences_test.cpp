/*
 * Checks the typed key and value store that is kept as one JSON file in a folder. Load picks the
 * folder and replaces the contents; Save writes back to that folder, so it fails without an
 * earlier Load. Most tests make a round trip through the disk with a second store, which shows
 * what was really written. A large group feeds damaged files through one shared check: good keys
 * survive, the original is set aside, and the next load is clean. The last tests cover failed,
 * skipped and background saves.
 */
#include "engine/platform/preferences.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <bit>
#include <csignal>
#include <cmath>
#include <limits>

#include "engine/content/json.h"
#include "engine/platform/background_writer.h"
#include "platform_test_support.h"

namespace {
using engine::Preferences;
using platform_test::ErrorLog;
using platform_test::ReadBytes;
using platform_test::TempDir;
using platform_test::WriteBytes;

TEST(PreferencesTest, KeyHoldsOneTypeAtATimeAndOtherTypesReadAsDefault) {
    Preferences p;
    EXPECT_FALSE(p.HasKey("k"));
    EXPECT_EQ(p.GetInt("k", 7), 7);
    EXPECT_EQ(p.GetString("k", "none"), "none");

    p.SetFloat("k", 1.5f);
    EXPECT_TRUE(p.HasKey("k"));
    EXPECT_EQ(p.GetFloat("k"), 1.5f);
    // A value of another type is not converted: the float 1.5 read as an integer gives the
    // caller's default.
    EXPECT_EQ(p.GetInt("k", -1), -1);

    p.SetInt("k", 3);  // replaces the float
    EXPECT_EQ(p.GetInt("k"), 3);
    EXPECT_EQ(p.GetFloat("k", 9.f), 9.f);
    EXPECT_EQ(p.GetString("k", "d"), "d");

    p.SetString("k", "text");
    EXPECT_EQ(p.GetString("k"), "text");
    // With no default given, a missing or differently typed integer reads as 0.
    EXPECT_EQ(p.GetInt("k"), 0);

    p.SetInt("other", 1);
    p.DeleteKey("k");
    EXPECT_FALSE(p.HasKey("k"));
    EXPECT_TRUE(p.HasKey("other"));
    p.DeleteAll();
    EXPECT_FALSE(p.HasKey("other"));
    EXPECT_EQ(p.ToJson(), nlohmann::json::object());
}

TEST(PreferencesTest, SaveAndLoadRoundTripsEveryValueExactly) {
    // Edge values that a careless decimal conversion would change: the sign of zero, the smallest
    // and largest magnitudes, and neighbours of 1. JSON has no number for infinity, so those need
    // a form of their own in the file.
    const std::vector<float> floats = {0.1f, -0.0f, 3.0f, 1e-30f,
                                       std::numeric_limits<float>::denorm_min(),
                                       std::numeric_limits<float>::max(),
                                       std::numeric_limits<float>::lowest(),
                                       16777217.0f,  // first integer a float rounds
                                       std::nextafter(1.0f, 2.0f),
                                       std::numeric_limits<float>::infinity(),
                                       -std::numeric_limits<float>::infinity()};
    const std::vector<std::string> texts = {"", "日本語 🍩 ÄÖÜ", "say \"hi\" \\ back\\slash",
                                            "line\nbreak\ttab\x01"};
    const std::vector<int32_t> ints = {0, -1, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()};
    TempDir dir;
    {
        Preferences p;
        // Loading from the empty folder also tells the store where Save has to write.
        ASSERT_TRUE(p.Load(dir.Path()));
        for (size_t i = 0; i < floats.size(); ++i) p.SetFloat("f" + std::to_string(i), floats[i]);
        for (size_t i = 0; i < texts.size(); ++i) p.SetString("t" + std::to_string(i), texts[i]);
        for (size_t i = 0; i < ints.size(); ++i) p.SetInt("i" + std::to_string(i), ints[i]);
        // NaN is kept out of the list because only its being NaN is checked, not its exact bits.
        p.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        p.SetString("key with \"quotes\" and ü", "v");
        ASSERT_TRUE(p.Save());
    }
    Preferences q;
    ErrorLog log;
    ASSERT_TRUE(q.Load(dir.Path()));
    EXPECT_TRUE(log.lines.empty());
    // Bits are compared because -0.0 equals 0.0 as a number, which would hide a lost sign. The
    // default 42 is not among the saved values, so a missing key cannot pass as a stored 0.
    for (size_t i = 0; i < floats.size(); ++i)
        EXPECT_EQ(std::bit_cast<uint32_t>(q.GetFloat("f" + std::to_string(i), 42.f)),
                  std::bit_cast<uint32_t>(floats[i]))
            << "float " << i;
    for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(q.GetString("t" + std::to_string(i)), texts[i]);
    for (size_t i = 0; i < ints.size(); ++i) EXPECT_EQ(q.GetInt("i" + std::to_string(i), 42), ints[i]);
    EXPECT_TRUE(std::isnan(q.GetFloat("nan")));
    EXPECT_EQ(q.GetString("key with \"quotes\" and ü"), "v");
}

TEST(PreferencesTest, JsonFormKeepsTypesAndIsIndependentOfWriteOrder) {
    Preferences a, b;
    a.SetInt("b_int", 4);
    a.SetFloat("a_float", 2.0f);
    a.SetString("c_text", "7");
    b.SetString("c_text", "7");
    b.SetInt("b_int", 4);
    b.SetFloat("a_float", 2.0f);
    EXPECT_EQ(a.ToJson().dump(), b.ToJson().dump());
    // Keys come out sorted, whatever the order of the calls. 2.0 keeps its decimal point and "7"
    // its quotes, which is how the types survive a reload.
    EXPECT_EQ(a.ToJson().dump(), R"({"a_float":2.0,"b_int":4,"c_text":"7"})");
    nlohmann::json j = a.ToJson();
    EXPECT_TRUE(j["a_float"].is_number_float());  // an integral float stays a real
    EXPECT_TRUE(j["b_int"].is_number_integer());
    EXPECT_TRUE(j["c_text"].is_string());
}

TEST(PreferencesTest, TextsThatAreNotUtf8AreRefusedAndNothingIsLost) {
    TempDir dir;
    ErrorLog log;
    Preferences p;
    ASSERT_TRUE(p.Load(dir.Path()));
    p.SetString("good", "kept");
    p.SetString("bad", "\xff\xfe");
    // 0xc3 opens a two-byte UTF-8 sequence and "(" cannot continue it, so here the key is at fault
    // while the value is fine. Together with the bad value above that makes two logged errors.
    p.SetInt("\xc3(", 1);
    EXPECT_EQ(log.lines.size(), 2u);
    EXPECT_FALSE(p.HasKey("bad"));
    // By default nlohmann's dump throws on text that is not UTF-8, so one such text let into the
    // store could stop all the keys from being saved.
    ASSERT_TRUE(p.Save());
    Preferences q;
    ASSERT_TRUE(q.Load(dir.Path()));
    EXPECT_EQ(q.GetString("good"), "kept");
}

TEST(PreferencesTest, MissingFileGivesEmptyStoreWithoutErrors) {
    TempDir dir;
    ErrorLog log;
    Preferences p;
    // Set before loading to show that Load replaces the contents instead of merging, even when
    // there is no file.
    p.SetInt("stale", 1);
    EXPECT_TRUE(p.Load(dir.Path()));
    EXPECT_FALSE(p.HasKey("stale"));
    EXPECT_TRUE(log.lines.empty());
    // Loading alone must not create a file.
    EXPECT_TRUE(dir.Names().empty());
}

TEST(PreferencesTest, SaveWithoutFolderFails) {
    ErrorLog log;
    Preferences p;
    p.SetInt("a", 1);
    EXPECT_FALSE(p.Save());
    EXPECT_EQ(log.lines.size(), 1u);
}

// Names of the copies a damaged load set aside.
std::vector<std::string> AsideNames(const TempDir& dir) {
    std::vector<std::string> asides;
    // rfind with position 0 can match at the very start only, so this is a prefix test.
    for (const std::string& name : dir.Names())
        if (name.rfind("prefs.json.corrupt-", 0) == 0) asides.push_back(name);
    return asides;
}

// One damaged file and what must be left of it; what labels the case in failure messages.
struct DamagedCase {
    std::string what;
    std::string bytes;
    nlohmann::json kept;          // what the store must hold after loading
    std::string badKey;           // the key a warning must name ("" when none is expected)
};

// A file damaged in any way costs only what is damaged: the store keeps every good key, the
// original is set aside byte for byte once, and the file left in its place loads cleanly.
void ExpectDamagedLoad(const DamagedCase& c) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string file = dir.File(Preferences::kFileName);
    WriteBytes(file, c.bytes);
    {
        ErrorLog log;
        Preferences p;
        EXPECT_FALSE(p.Load(dir.Path()));
        EXPECT_EQ(p.ToJson(), c.kept);
        EXPECT_TRUE(log.Mentions(file)) << "the error names the file";
        if (!c.badKey.empty()) {
            bool named = false;
            // The key is searched for with its quotes, so that "B" is not found inside a longer
            // word such as "Bad".
            for (const std::string& w : log.warnings) named |= w.find('"' + c.badKey + '"') != std::string::npos;
            EXPECT_TRUE(named) << "a warning names the key " << c.badKey;
        }
        std::vector<std::string> asides = AsideNames(dir);
        ASSERT_EQ(asides.size(), 1u);
        EXPECT_EQ(ReadBytes(dir.File(asides[0])), c.bytes);  // kept byte for byte
        EXPECT_TRUE(log.Mentions(asides[0])) << "the error says where the original went";
    }
    // The next start finds a clean file: nothing more is set aside, nothing is lost.
    ErrorLog log;
    // A second store loads the same folder. Its clean result proves that the first load left a
    // repaired file behind and not just good values in memory.
    Preferences again;
    EXPECT_TRUE(again.Load(dir.Path()));
    EXPECT_EQ(again.ToJson(), c.kept);
    EXPECT_TRUE(log.lines.empty() && log.warnings.empty());
    EXPECT_EQ(AsideNames(dir).size(), 1u);
}

TEST(PreferencesTest, OneBadValueCostsOnlyItsKey) {
    const nlohmann::json good = {{"Level", 12}, {"Location", "loc_1"}, {"SoftCurrency", 40}};
    // Puts the bad value between good ones, so a loader that stops at the first problem would lose
    // SoftCurrency and fail.
    auto with = [](const std::string& value) {
        return R"({"Level": 12, "Location": "loc_1", "Bad": )" + value + R"(, "SoftCurrency": 40})";
    };
    // Each value is well-formed JSON that the store cannot hold. 2147483648 is one above the
    // largest 32-bit integer and 18446744073709551616 is 2 to the power 64. 1e300 fits a double
    // but not a float, while 1e400 does not even fit a double, so nlohmann's parser reports an
    // error instead of a value.
    const std::vector<std::pair<std::string, std::string>> values = {
        {"null", "null"},
        {"true", "true"},
        {"empty array", "[]"},
        {"array", "[1, 2]"},
        {"object", R"({"a": 1})"},
        {"tag of no float", R"({"float": "huge"})"},
        {"tag with more members", R"({"float": "inf", "x": 1})"},
        {"deep", std::string(200, '[') + std::string(200, ']')},
        {"just above 32 bits", "2147483648"},
        {"just below 32 bits", "-2147483649"},
        {"beyond 64 bits", "18446744073709551616"},
        {"beyond float", "1e300"},
        {"beyond double", "1e400"},
        {"beyond double, negative", "-1e400"},
        {"400-digit integer", "1" + std::string(399, '7')},
        {"beyond double inside an array", "[1e400]"},
    };
    for (const auto& [what, value] : values) ExpectDamagedLoad({what, with(value), good, "Bad"});

    // Two damaged values, the first one beyond a double: both are reported, the rest is kept.
    ExpectDamagedLoad({"two bad values",
                       R"({"A": 1e999, "Level": 12, "B": null, "Location": "loc_1", "SoftCurrency": 40})", good, "B"});
}

TEST(PreferencesTest, CutOffFileKeepsEveryMemberThatEndedBeforeTheCut) {
    const std::string whole =
        R"({"Level": 12, "Location": "loc_1", "GiftProgress": 17.5, "AVERAGE_FPS": {"float": "inf"}, "SoftCurrency": 40})";
    // Loading the undamaged text gives the expected values in the store's own form, from which
    // each cut takes its share.
    Preferences reference;
    {
        TempDir dir;
        WriteBytes(dir.File(Preferences::kFileName), whole);
        ASSERT_TRUE(reference.Load(dir.Path()));
    }
    const nlohmann::json all = reference.ToJson();
    // A member counts once the "," or "}" after it was written: "Level": 12 cut to "Level": 1
    // must not load as 1.
    std::vector<std::pair<size_t, std::string>> ends;
    // Records where the comma after each member stands. Level starts at index 1 and its comma is
    // at index 12: a cut of 12 leaves the text ending in 12 without the comma, so the key is
    // dropped, and a cut of 13 keeps it.
    for (const char* key : {"Level", "Location", "GiftProgress", "AVERAGE_FPS"}) {
        size_t at = whole.find(std::string("\"") + key + "\"");
        ends.emplace_back(whole.find(", \"", at + 1), key);
    }
    // The last member is ended by the closing brace, at the last index. No cut in the loop goes
    // past it, so SoftCurrency is expected in none of them.
    ends.emplace_back(whole.size() - 1, "SoftCurrency");
    // Tries every shorter length, starting with 0: an empty file counts as damaged, unlike a
    // missing one.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        nlohmann::json kept = nlohmann::json::object();
        for (const auto& [end, key] : ends)
            if (cut > end) kept[key] = all[key];
        ExpectDamagedLoad({"cut at " + std::to_string(cut), whole.substr(0, cut), kept, ""});
    }
}

TEST(PreferencesTest, JunkKeepsWhatCameBeforeIt) {
    const nlohmann::json none = nlohmann::json::object();
    const nlohmann::json level = {{"Level", 12}};
    std::string random(512, '\0');
    // The start value must not be zero, because xorshift would then produce zeros forever.
    uint32_t x = 2463534242u;
    for (char& c : random) {  // xorshift: the same junk every run
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        c = static_cast<char>(x);
    }
    // Broken syntax costs more than a bad value: members completed before the damage are kept and
    // everything after it is dropped, so SoftCurrency is lost even where it is readable itself.
    // With two objects the first one counts, and Level stays 12.
    const std::vector<DamagedCase> cases = {
        {"zeros", std::string(64, '\0'), none, ""},  // what a crash of a non-atomic writer can leave
        {"random bytes", random, none, ""},
        {"not an object", "[1, 2]", none, ""},
        {"text", "not json", none, ""},
        {"junk after the object", R"({"Level": 12})" + random, level, ""},
        {"junk in a value", "{\"Level\": 12, \"Location\": \"lo\xff\xfe\", \"SoftCurrency\": 40}", level, ""},
        {"junk between members", "{\"Level\": 12, \x01\x02 \"SoftCurrency\": 40}", level, ""},
        {"zeros in place of the tail", std::string(R"({"Level": 12, "Location": "lo)") + std::string(40, '\0'), level, ""},
        {"two objects", R"({"Level": 12} {"Level": 13})", level, ""},
    };
    for (const DamagedCase& c : cases) ExpectDamagedLoad(c);
}

TEST(PreferencesTest, UnreadableFileIsSetAsideAndStoreStartsEmpty) {
    TempDir dir;
    const std::string file = dir.File(Preferences::kFileName);
    // The inner folder makes the obstacle non-empty, so it cannot be removed as an empty folder,
    // and it later shows that the contents moved along.
    std::filesystem::create_directories(file + "/inside");  // a folder where the file should be
    ErrorLog log;
    Preferences p;
    EXPECT_FALSE(p.Load(dir.Path()));
    EXPECT_TRUE(log.Mentions(file));
    EXPECT_EQ(p.ToJson(), nlohmann::json::object());
    ASSERT_EQ(AsideNames(dir).size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(dir.File(AsideNames(dir)[0]) + "/inside"));
    p.SetInt("fresh", 1);
    // Saving works again because setting the obstacle aside freed the file name.
    EXPECT_TRUE(p.Save());
}

TEST(PreferencesTest, HandWrittenValidFileLoads) {
    TempDir dir;
    WriteBytes(dir.File(Preferences::kFileName),
               R"({"Level": 12, "GiftProgress": 17.5, "Location": "loc_1", "Big": 2147483647,
                   "AVERAGE_FPS": {"float": "inf"}})");
    Preferences p;
    ASSERT_TRUE(p.Load(dir.Path()));
    EXPECT_EQ(p.GetInt("Level"), 12);
    EXPECT_EQ(p.GetFloat("GiftProgress"), 17.5f);
    EXPECT_EQ(p.GetString("Location"), "loc_1");
    // 2147483647 is the largest 32-bit integer, the last value accepted before the range check
    // applies.
    EXPECT_EQ(p.GetInt("Big"), 2147483647);
    EXPECT_TRUE(std::isinf(p.GetFloat("AVERAGE_FPS")));
}

TEST(PreferencesTest, FailedSaveLeavesTheSavedFileAndKeepsValuesForTheNextTry) {
    TempDir dir;
    const std::string file = dir.File(Preferences::kFileName);
    Preferences p;
    ASSERT_TRUE(p.Load(dir.Path()));
    p.SetInt("Level", 1);
    ASSERT_TRUE(p.Save());
    const std::string saved = ReadBytes(file);

    // A file size limit makes the write itself fail, whoever runs the test (root included).
    p.SetInt("Level", 2);
    {
        ErrorLog log;
        rlimit old{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        // Starts from the old limits so that the hard limit stays as it was; lowering it too would
        // stop an ordinary user from raising the soft limit again.
        rlimit tiny = old;
        tiny.rlim_cur = 4;
        // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
        // ignored the write just returns an error, and that is the path under test.
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
        // The result is stored and checked after the limit is lifted, because the limit applies to
        // the whole process, including a test report written to a file.
        bool saveResult = p.Save();
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(saveResult);
        EXPECT_EQ(log.lines.size(), 1u);
    }
    EXPECT_EQ(ReadBytes(file), saved);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{Preferences::kFileName});  // no temp file left
    EXPECT_EQ(p.GetInt("Level"), 2);

    // Nothing is set between the two saves, so this succeeds in writing 2 only if the failed save
    // left the store marked as changed.
    ASSERT_TRUE(p.Save());
    Preferences q;
    ASSERT_TRUE(q.Load(dir.Path()));
    EXPECT_EQ(q.GetInt("Level"), 2);
}

TEST(PreferencesTest, NothingAtATemporaryNameCanBlockASave) {
    TempDir dir;
    const std::string file = dir.File(Preferences::kFileName);
    // What an older writer or a killed one may have left, and a folder in the way.
    std::filesystem::create_directory(file + ".tmp");
    // Occupies names built from this process's id and a counter, once with a folder and once with
    // a file. A save has to get past both kinds.
    std::filesystem::create_directory(file + ".tmp-" + std::to_string(getpid()) + "-0");
    WriteBytes(file + ".tmp-" + std::to_string(getpid()) + "-1", "stale");
    Preferences p;
    ASSERT_TRUE(p.Load(dir.Path()));
    // Saves three times so that success does not depend on a single temporary name being free.
    for (int level = 1; level <= 3; ++level) {
        p.SetInt("Level", level);
        ASSERT_TRUE(p.Save()) << level;
    }
    Preferences q;
    ASSERT_TRUE(q.Load(dir.Path()));
    EXPECT_EQ(q.GetInt("Level"), 3);
}

TEST(PreferencesTest, UnchangedStoreDoesNotRewriteTheFile) {
    TempDir dir;
    const std::string file = dir.File(Preferences::kFileName);
    WriteBytes(file, R"({"Level": 3})");  // hand-written layout, not ours
    Preferences p;
    ASSERT_TRUE(p.Load(dir.Path()));
    ASSERT_TRUE(p.Save());
    EXPECT_EQ(ReadBytes(file), R"({"Level": 3})");
    // Deleting a key that does not exist is no change, so the next save still leaves the file
    // alone.
    p.DeleteKey("absent");
    ASSERT_TRUE(p.Save());
    EXPECT_EQ(ReadBytes(file), R"({"Level": 3})");
}

// Saves during play go to the background writer: the next Load of the folder reads them, and one
// that failed there is written by the next Save even when nothing changed since.
TEST(PreferencesTest, BackgroundSavesReachTheNextLoadAndAFailedOneTheNextSave) {
    TempDir dir;
    const std::string file = dir.File(Preferences::kFileName);
    Preferences p;
    ASSERT_TRUE(p.Load(dir.Path()));
    // Saves are requested faster than they need to finish; whatever the writer does with the
    // earlier ones, the last value has to win.
    for (int coins = 1; coins <= 50; ++coins) {
        p.SetInt("SoftCurrency", coins);
        p.SaveInBackground();
    }
    Preferences q;
    // Load has to take account of writes still under way for this file, or it could read an older
    // count than 50.
    ASSERT_TRUE(q.Load(dir.Path()));
    EXPECT_EQ(q.GetInt("SoftCurrency"), 50);

    std::filesystem::remove(file);
    std::filesystem::create_directory(file);  // a folder where the file should be: the write fails
    {
        ErrorLog log;
        p.SetInt("SoftCurrency", 51);
        p.SaveInBackground();
        // Waiting comes before the log is checked, because the write runs apart from this thread
        // and its error may not have been logged yet.
        EXPECT_FALSE(engine::BackgroundWriter::Instance().Wait(file));
        EXPECT_EQ(log.lines.size(), 1u);
    }
    std::filesystem::remove(file);
    // No value has changed since the failed background write, so a store that took the request for
    // a finished save would skip this one and lose 51.
    ASSERT_TRUE(p.Save());
    Preferences r;
    ASSERT_TRUE(r.Load(dir.Path()));
    EXPECT_EQ(r.GetInt("SoftCurrency"), 51);
}

}  // namespace

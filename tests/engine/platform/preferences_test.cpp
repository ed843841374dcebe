#include "engine/platform/preferences.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "engine/content/json.h"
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
    EXPECT_EQ(p.GetInt("k", -1), -1);

    p.SetInt("k", 3);  // replaces the float
    EXPECT_EQ(p.GetInt("k"), 3);
    EXPECT_EQ(p.GetFloat("k", 9.f), 9.f);
    EXPECT_EQ(p.GetString("k", "d"), "d");

    p.SetString("k", "text");
    EXPECT_EQ(p.GetString("k"), "text");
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
        ASSERT_TRUE(p.Load(dir.Path()));
        for (size_t i = 0; i < floats.size(); ++i) p.SetFloat("f" + std::to_string(i), floats[i]);
        for (size_t i = 0; i < texts.size(); ++i) p.SetString("t" + std::to_string(i), texts[i]);
        for (size_t i = 0; i < ints.size(); ++i) p.SetInt("i" + std::to_string(i), ints[i]);
        p.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        p.SetString("key with \"quotes\" and ü", "v");
        ASSERT_TRUE(p.Save());
    }
    Preferences q;
    ErrorLog log;
    ASSERT_TRUE(q.Load(dir.Path()));
    EXPECT_TRUE(log.lines.empty());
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
    p.SetInt("\xc3(", 1);
    EXPECT_EQ(log.lines.size(), 2u);
    EXPECT_FALSE(p.HasKey("bad"));
    ASSERT_TRUE(p.Save());
    Preferences q;
    ASSERT_TRUE(q.Load(dir.Path()));
    EXPECT_EQ(q.GetString("good"), "kept");
}

TEST(PreferencesTest, MissingFileGivesEmptyStoreWithoutErrors) {
    TempDir dir;
    ErrorLog log;
    Preferences p;
    p.SetInt("stale", 1);
    EXPECT_TRUE(p.Load(dir.Path()));
    EXPECT_FALSE(p.HasKey("stale"));
    EXPECT_TRUE(log.lines.empty());
    EXPECT_TRUE(dir.Names().empty());
}

TEST(PreferencesTest, SaveWithoutFolderFails) {
    ErrorLog log;
    Preferences p;
    p.SetInt("a", 1);
    EXPECT_FALSE(p.Save());
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST(PreferencesTest, CorruptFileIsReportedKeptAsideAndStoreStartsEmpty) {
    const std::vector<std::string> cases = {
        "",
        "{",
        "[1, 2]",
        "not json",
        R"({"a": true})",
        R"({"a": null})",
        R"({"a": [1]})",
        R"({"a": 1e300})",
        R"({"a": 4294967296})",
        R"({"a": -2147483649})",
        R"({"a": {"float": "huge"}})",
        "{\"a\": \"\xff\"}",
        std::string(64, '\0'),  // what a crash of a non-atomic writer can leave
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes);
        TempDir dir;
        const std::string file = dir.File(Preferences::kFileName);
        WriteBytes(file, bytes);
        ErrorLog log;
        Preferences p;
        EXPECT_FALSE(p.Load(dir.Path()));
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_TRUE(log.Mentions(file));
        EXPECT_EQ(p.ToJson(), nlohmann::json::object());

        std::vector<std::string> names = dir.Names();
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(names[0].rfind("prefs.json.corrupt-", 0), 0u) << names[0];
        EXPECT_EQ(ReadBytes(dir.File(names[0])), bytes);  // kept byte for byte

        p.SetInt("fresh", 1);
        ASSERT_TRUE(p.Save());
        EXPECT_EQ(dir.Names().size(), 2u);  // the new file next to the kept one
    }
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

    // The temp file's place is taken by a folder, so the write cannot even start.
    std::filesystem::create_directory(dir.File(std::string(Preferences::kFileName) + ".tmp"));
    p.SetInt("Level", 2);
    {
        ErrorLog log;
        EXPECT_FALSE(p.Save());
        EXPECT_EQ(log.lines.size(), 1u);
    }
    EXPECT_EQ(ReadBytes(file), saved);
    EXPECT_EQ(p.GetInt("Level"), 2);

    std::filesystem::remove(dir.File(std::string(Preferences::kFileName) + ".tmp"));
    ASSERT_TRUE(p.Save());
    Preferences q;
    ASSERT_TRUE(q.Load(dir.Path()));
    EXPECT_EQ(q.GetInt("Level"), 2);
}

TEST(PreferencesTest, UnchangedStoreDoesNotRewriteTheFile) {
    TempDir dir;
    const std::string file = dir.File(Preferences::kFileName);
    WriteBytes(file, R"({"Level": 3})");  // hand-written layout, not ours
    Preferences p;
    ASSERT_TRUE(p.Load(dir.Path()));
    ASSERT_TRUE(p.Save());
    EXPECT_EQ(ReadBytes(file), R"({"Level": 3})");
    p.DeleteKey("absent");
    ASSERT_TRUE(p.Save());
    EXPECT_EQ(ReadBytes(file), R"({"Level": 3})");
}

}  // namespace

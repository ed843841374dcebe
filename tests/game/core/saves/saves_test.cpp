/*
 * Exercises the registry of saved values together with the preference store beneath it and the
 * file on disk. Each test starts with its own data folder; values are changed either through the
 * registry, which saves and notifies listeners, or directly in the store, which stays in memory
 * until a save. The fixture can read the file through a separate store instance, and can imitate a
 * new launch by saving, loading and rebuilding the registry. The tests cover defaults, change
 * notification, rejected values, one-time markers, text switches and store item records.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/content/json.h"
#include "engine/core/log.h"
#include "engine/platform/preferences.h"
#include "game/core/saves/saves.h"
#include "support/game_test_world.h"

namespace {

using game::Saves;

// A fresh data folder and a registry built from it.
class SavesTest : public ::testing::Test {
protected:
    // The world member is constructed before SetUp runs, so its data folder is already in place
    // when the registry is rebuilt. Without the rebuild, values from an earlier test could remain
    // in the registry.
    void SetUp() override { Saves::Reload(); }
    engine::Preferences& Prefs() { return engine::Preferences::Instance(); }
    // What a later launch would read from disk.
    nlohmann::json OnDisk() {
        // A separate instance reads the file, so values that exist only in the shared store's
        // memory do not show up here.
        engine::Preferences fresh;
        fresh.Load(world.DataDir());
        return fresh.ToJson();
    }
    // Prepare the store as an earlier launch left it, then rebuild the registry.
    void Relaunch() {
        // The order matters. Saving first keeps values that tests set only in memory, loading then
        // reads them back from the file, and the registry is rebuilt last because it takes its
        // values from the store.
        Prefs().Save();
        Prefs().Load(world.DataDir());
        Saves::Reload();
    }
    test::GameTestWorld world;
};

// Collects log lines for as long as it lives. The listener holds a pointer to this object, so the
// destructor has to remove it before the lines go away.
struct LogCapture {
    LogCapture() {
        token = engine::Log::AddListener([this](engine::LogLevel level, std::string_view text) {
            // The text arrives as a view, so it is copied to be readable after the callback has
            // returned.
            lines.emplace_back(level, std::string(text));
        });
    }
    ~LogCapture() { engine::Log::RemoveListener(token); }
    bool Has(engine::LogLevel level, const std::string& part) const {
        for (auto& [l, t] : lines)
            if (l == level && t.find(part) != std::string::npos) return true;
        return false;
    }
    int token;
    std::vector<std::pair<engine::LogLevel, std::string>> lines;
};

TEST_F(SavesTest, FirstLaunchCreatesSwitchesAndNonZeroDefaultsOnDisk) {
    auto disk = OnDisk();
    // The types matter as much as the values: ValueRateUs is kept as the text "3", while the
    // upgrade levels and settings are stored as numbers.
    const std::vector<std::pair<std::string, nlohmann::json>> expected = {
        {"ValueGrowAss", "butt_old"},
        {"ValueWinPanel", "gift_butt"},
        {"ValueRateUs", "3"},
        {"Location", ""},
        {"GiftLastId", ""},
        {"GiftSkinId", ""},
        {"InterstitialAdsPlacementBeforeWin", "int_before_win"},
        {"InterstitialAdsPlacementBossFreeWin", "boss_win_free"},
        {"InternetGameCheck", "allow_game"},
        {"PeriodShowBoss", "period_3"},
        {"PeriodGift", "gift_period_d"},
        {"InterstitialAdsPlacementLevel", "int_after_lvl_3"},
        {"LevelUpgradeHumans", 1},
        {"LevelUpgradeIncome", 1},
        {"LevelUpgradeWells", 1},
        {"VibrationSetting", 1},
        {"SoundSetting", 1},
    };
    for (auto& [key, value] : expected) {
        // Presence is asserted first because indexing a non-const json object with a missing key
        // would insert a null entry.
        ASSERT_TRUE(disk.contains(key)) << key;
        EXPECT_EQ(disk[key], value) << key;
    }
    // Zero defaults and keys without a default are not written until something changes them.
    for (const char* absent : {"Level", "SoftCurrency", "PrivacyPolicy", "GiftProgress", "SelectedStoreItem",
                               "CurrentApplicationVersion", "RateUs", "FirstRunPlayed"})
        EXPECT_FALSE(disk.contains(absent)) << absent;
    // A key that is missing on disk still answers through the registry with the zero value of its
    // type.
    EXPECT_EQ(Saves::LevelComplete().Value(), 0);
    EXPECT_EQ(Saves::VibrationSetting().Value(), 1);
    EXPECT_EQ(Saves::ValueRateUs().Value(), "3");
    EXPECT_EQ(Saves::SelectedStoreItem().Value(), "");
}

TEST_F(SavesTest, KeysMatchTheirPersistedNames) {
    // A few properties are stored under a key other than their own name.
    EXPECT_EQ(Saves::LevelComplete().Key(), "Level");
    EXPECT_EQ(Saves::ApplicationVersion().Key(), "CurrentApplicationVersion");
    EXPECT_EQ(Saves::GiftProgress().Key(), "GiftProgress");
}

// A write compares with the current value first. Only a real change is saved, and the save comes
// before the notification, so a listener that reads the file already finds the new value.
TEST_F(SavesTest, WriteOfSameValueDoesNothingAndOfNewValueIsOnDiskBeforeListenersRun) {
    auto& level = Saves::LevelComplete();
    std::vector<int> raised;
    std::vector<nlohmann::json> diskSeenByListener;
    level.OnChanged.Subscribe([&](int v) {
        raised.push_back(v);
        // value() returns a null json when the key is missing, so a save that came too late would
        // appear as a mismatch instead of an exception.
        diskSeenByListener.push_back(OnDisk().value("Level", nlohmann::json()));
    });

    level.SetValue(5);
    level.SetValue(5);
    // This must be an assertion that stops the test, since the next line indexes the first
    // recorded entry.
    ASSERT_EQ(raised, std::vector<int>{5});
    EXPECT_EQ(diskSeenByListener[0], 5);

    // The same value written again must not touch the file either.
    Prefs().SetInt("Level", 99);  // in memory only; a save would put it on disk
    level.SetValue(5);
    EXPECT_EQ(OnDisk()["Level"], 5);
    // Brings the store back in line with the registry, so that the Add below starts from 5 and
    // gives 5 + 2 = 7.
    Prefs().SetInt("Level", 5);

    level.Add(2);
    EXPECT_EQ(raised, (std::vector<int>{5, 7}));
    EXPECT_EQ(OnDisk()["Level"], 7);
}

TEST_F(SavesTest, FloatAndTextWritesFollowTheSameRule) {
    int floatRaises = 0, textRaises = 0;
    std::string lastText;
    Saves::GiftProgress().OnChanged.Subscribe([&](float) { ++floatRaises; });
    Saves::SelectedStoreItem().OnChanged.Subscribe([&](const std::string& v) {
        ++textRaises;
        lastText = v;
    });
    // The bar starts at 0, so adding 17.5 gives exactly 17.5. That number has an exact binary
    // form, so the write that follows counts as the same value and raises nothing.
    Saves::GiftProgress().Add(17.5f);
    Saves::GiftProgress().SetValue(17.5f);
    Saves::SelectedStoreItem().SetValue("skin_2");
    Saves::SelectedStoreItem().SetValue("skin_2");
    Saves::SelectedStoreItem().SetValue("");  // back to empty is a change too
    EXPECT_EQ(floatRaises, 1);
    // Three writes give two raises: setting "skin_2" and clearing it count, the repeated "skin_2"
    // does not.
    EXPECT_EQ(textRaises, 2);
    EXPECT_EQ(lastText, "");
    auto disk = OnDisk();
    EXPECT_FLOAT_EQ(disk["GiftProgress"].get<float>(), 17.5f);
    EXPECT_EQ(disk["SelectedStoreItem"], "");
}

// The stored values differ from the defaults, for example "block_game" against "allow_game", so a
// default that overrode a stored value would be noticed.
TEST_F(SavesTest, StoredValuesWinOverDefaultsOnTheNextLaunch) {
    Prefs().SetInt("LevelUpgradeHumans", 0);  // a stored 0 is a value, not a missing key
    Prefs().SetInt("Level", 12);
    Prefs().SetFloat("GiftProgress", 40);
    Prefs().SetString("InternetGameCheck", "block_game");
    Prefs().SetString("GiftSkinId", "");
    Prefs().SetString("SelectedStoreItem", "skin_3");
    Relaunch();
    EXPECT_EQ(Saves::LevelUpgradeHumans().Value(), 0);
    EXPECT_EQ(Saves::LevelComplete().Value(), 12);
    EXPECT_FLOAT_EQ(Saves::GiftProgress().Value(), 40);
    EXPECT_EQ(Saves::InternetGameCheck().Value(), "block_game");
    EXPECT_EQ(Saves::GiftSkinId().Value(), "");
    EXPECT_EQ(Saves::SelectedStoreItem().Value(), "skin_3");
    // Rebuilding the registry must also leave the stored text on disk, not write the default over
    // it.
    EXPECT_EQ(OnDisk()["InternetGameCheck"], "block_game");
}

// Covers text where a number belongs and a number where text belongs. The bad value is dropped,
// the default takes its place, and the warning names the key in quotes.
TEST_F(SavesTest, StoredValueOfTheWrongTypeFallsBackToTheDefaultWithAWarning) {
    Prefs().SetString("LevelUpgradeIncome", "three");
    Prefs().SetInt("PeriodGift", 4);
    Prefs().SetString("GiftProgress", "full");
    // The capture has to exist before Relaunch, because the warnings are logged while the registry
    // is being rebuilt.
    LogCapture log;
    Relaunch();
    EXPECT_EQ(Saves::LevelUpgradeIncome().Value(), 1);
    EXPECT_EQ(Saves::PeriodGift().Value(), "gift_period_d");
    EXPECT_FLOAT_EQ(Saves::GiftProgress().Value(), 0);
    EXPECT_TRUE(log.Has(engine::LogLevel::Warning, "\"LevelUpgradeIncome\""));
    EXPECT_TRUE(log.Has(engine::LogLevel::Warning, "\"PeriodGift\""));
    // The defaults replace the unusable values on disk.
    EXPECT_EQ(OnDisk()["LevelUpgradeIncome"], 1);
    EXPECT_EQ(OnDisk()["PeriodGift"], "gift_period_d");
}

TEST_F(SavesTest, NonFiniteFloatsAreRefused) {
    // A NaN put straight into the store must not reach the registry, which reads 0 after the
    // relaunch.
    Prefs().SetFloat("GiftProgress", std::numeric_limits<float>::quiet_NaN());
    Relaunch();
    EXPECT_FLOAT_EQ(Saves::GiftProgress().Value(), 0);
    Saves::GiftProgress().SetValue(30);
    int raises = 0;
    Saves::GiftProgress().OnChanged.Subscribe([&](float) { ++raises; });
    Saves::GiftProgress().SetValue(std::numeric_limits<float>::infinity());
    // 30 plus NaN is NaN, so Add needs the same refusal as SetValue. The bar stays at 30 and no
    // listener is called.
    Saves::GiftProgress().Add(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(Saves::GiftProgress().Value(), 30);
    EXPECT_EQ(raises, 0);
}

// When the store rejects a text, the registry has to keep its old value and stay silent. Otherwise
// listeners would act on a value that was never saved.
TEST_F(SavesTest, TextTheStoreRefusesIsNotAnnounced) {
    Saves::ValueRateUs().SetValue("5");
    int raises = 0;
    Saves::ValueRateUs().OnChanged.Subscribe([&](const std::string&) { ++raises; });
    // Echoing is off only around the refused write, so that anything it logs does not clutter the
    // test output.
    engine::Log::SetEchoToStderr(false);
    Saves::ValueRateUs().SetValue("\xff\xfe");  // not UTF-8
    engine::Log::SetEchoToStderr(true);
    EXPECT_EQ(Saves::ValueRateUs().Value(), "5");
    EXPECT_EQ(raises, 0);
    EXPECT_EQ(OnDisk()["ValueRateUs"], "5");
}

// The sum 2147483000 + 1000 = 2147484000 is 353 above the largest int, so it stops at 2147483647.
// The negative sum, -2147484000, stops at the smallest int in the same way.
TEST_F(SavesTest, AddSaturatesInsteadOfWrapping) {
    Saves::SoftCurrency().SetValue(2147483000);
    Saves::SoftCurrency().Add(1000);
    EXPECT_EQ(Saves::SoftCurrency().Value(), 2147483647);
    Saves::SoftCurrency().SetValue(-2147483000);
    Saves::SoftCurrency().Add(-1000);
    // The smallest int is written as a subtraction because 2147483648 on its own does not fit in
    // an int.
    EXPECT_EQ(Saves::SoftCurrency().Value(), -2147483647 - 1);
}

// Asking is what sets the marker: the first call answers true and stores a 1, later calls answer
// false. Asking alone does not save, so a marker not followed by any save would be lost.
TEST_F(SavesTest, FirstTimeMarkersAnswerTrueOnceAndReachDiskWithTheNextSave) {
    EXPECT_TRUE(Saves::IsFirstApplicationStart());
    EXPECT_FALSE(Saves::IsFirstApplicationStart());
    EXPECT_TRUE(Saves::IsFirstVibrationInit());
    EXPECT_FALSE(Saves::IsFirstVibrationInit());
    EXPECT_FALSE(OnDisk().contains("FirstApplicationStart"));
    // Any registry write that changes a value saves the whole store, so adding currency carries
    // both markers to disk.
    Saves::SoftCurrency().Add(10);
    EXPECT_EQ(OnDisk()["FirstApplicationStart"], 1);
    EXPECT_EQ(OnDisk()["FirstVibrationInit"], 1);
    Relaunch();
    EXPECT_FALSE(Saves::IsFirstApplicationStart());
}

// One stored text and the answer expected for it. The queries are static member functions, so a
// plain function pointer can hold them.
struct SwitchCase {
    const char* key;
    const char* text;
    bool (*query)();
    bool expected;
};

// Each query compares the stored text with the values that mean yes; other text, such as
// "whatever", reads as false and does not fall back to the default. The placement before the win
// accepts two spellings, "int_before_win" and "before_win".
TEST_F(SavesTest, BooleanSwitchQueries) {
    const SwitchCase cases[] = {
        {"ValueGrowAss", "butt_old", &Saves::IsGrowAssFirstValue, true},
        {"ValueGrowAss", "butt_new", &Saves::IsGrowAssFirstValue, false},
        {"ValueWinPanel", "gift_butt", &Saves::IsWinPanelFirstValue, true},
        {"ValueWinPanel", "gift_old", &Saves::IsWinPanelFirstValue, false},
        {"InternetGameCheck", "allow_game", &Saves::IsInternetAvailable, true},
        {"InternetGameCheck", "block_game", &Saves::IsInternetAvailable, false},
        {"InternetGameCheck", "whatever", &Saves::IsInternetAvailable, false},
        {"InterstitialAdsPlacementBeforeWin", "int_before_win", &Saves::IsInterstitialAdsPlacementBeforeWin, true},
        {"InterstitialAdsPlacementBeforeWin", "before_win", &Saves::IsInterstitialAdsPlacementBeforeWin, true},
        {"InterstitialAdsPlacementBeforeWin", "after_win", &Saves::IsInterstitialAdsPlacementBeforeWin, false},
        {"InterstitialAdsPlacementBeforeWin", "", &Saves::IsInterstitialAdsPlacementBeforeWin, false},
        {"InterstitialAdsPlacementBossFreeWin", "boss_win_free", &Saves::IsInterstitialAdsPlacementBossFreeWin, true},
        {"InterstitialAdsPlacementBossFreeWin", "boss_win_ads", &Saves::IsInterstitialAdsPlacementBossFreeWin, false},
    };
    for (const auto& c : cases) {
        Prefs().SetString(c.key, c.text);
        // SetString changes only the store, so the registry must be rebuilt before the query can
        // see the new text.
        Relaunch();
        EXPECT_EQ(c.query(), c.expected) << c.key << " = \"" << c.text << "\"";
    }
}

// On a first launch every switch query answers true, and the numeric ones give the same results as
// their default texts.
TEST_F(SavesTest, DefaultsOfTheSwitchQueries) {
    EXPECT_TRUE(Saves::IsGrowAssFirstValue());
    EXPECT_TRUE(Saves::IsWinPanelFirstValue());
    EXPECT_TRUE(Saves::IsInternetAvailable());
    EXPECT_TRUE(Saves::IsInterstitialAdsPlacementBeforeWin());
    EXPECT_TRUE(Saves::IsInterstitialAdsPlacementBossFreeWin());
    EXPECT_EQ(Saves::GetNumberInterstitialLevel(), 3);
    EXPECT_EQ(Saves::GetPeriodShowBoss(), engine::Vec2(3, 3));
    EXPECT_EQ(Saves::GetPeriodGift(), engine::Vec4(5, 6, 20, 17));
}

// Unlike the yes or no queries, these fall back to the default when the text is not recognised:
// "int_after_lvl_5" gives 3, "period_6" gives {3, 3} and "gift_period_9" gives {5, 6, 20, 17}. The
// texts are set through the registry, so no relaunch is needed.
TEST_F(SavesTest, NumericSwitchQueries) {
    const std::pair<const char*, int> levels[] = {{"int_after_lvl_1", 1}, {"int_after_lvl_2", 2},
                                                  {"int_after_lvl_3", 3}, {"int_after_lvl_4", 4},
                                                  {"int_after_lvl_5", 3}, {"", 3}};
    for (auto& [text, expected] : levels) {
        Saves::InterstitialAdsPlacementLevel().SetValue(text);
        EXPECT_EQ(Saves::GetNumberInterstitialLevel(), expected) << text;
    }
    const std::pair<const char*, engine::Vec2> bosses[] = {{"period_2", {2, 2}}, {"period_3", {3, 3}},
                                                           {"period_4", {4, 4}}, {"period_5", {5, 5}},
                                                           {"period_6", {3, 3}}, {"", {3, 3}}};
    for (auto& [text, expected] : bosses) {
        Saves::PeriodShowBoss().SetValue(text);
        EXPECT_EQ(Saves::GetPeriodShowBoss(), expected) << text;
    }
    // In each row the levels times the percent per level reach at least 100, so the last level
    // always fills the bar: 5 * 20 = 100, 6 * 17 = 102, 4 * 25 = 100, 3 * 34 = 102.
    const std::pair<const char*, engine::Vec4> gifts[] = {
        {"gift_period_6", {6, 6, 17, 17}}, {"gift_period_5", {5, 5, 20, 20}}, {"gift_period_4", {4, 4, 25, 25}},
        {"gift_period_3", {3, 3, 34, 34}}, {"gift_period_d", {5, 6, 20, 17}}, {"gift_period_9", {5, 6, 20, 17}}};
    for (auto& [text, expected] : gifts) {
        Saves::PeriodGift().SetValue(text);
        EXPECT_EQ(Saves::GetPeriodGift(), expected) << text;
    }
}

// An item is stored under three keys: its id holding 1 to mark that the record exists, the id plus
// "Locked", and the id plus "VideoAdsCount". The authored flags count only when the record is
// first made.
TEST_F(SavesTest, StoreItemRecordIsMadeOnceWithItsAuthoredFlags) {
    struct Case {
        const char* id;
        bool locked;
        int videos;
        bool expectLocked;
    };
    const Case cases[] = {
        {"skin_free", false, 0, false},
        {"skin_coins", true, 0, true},
        {"skin_video", false, 3, true},  // bought with adverts: locked even when authored unlocked
        {"skin_both", true, 2, true},
    };
    for (const auto& c : cases) {
        auto item = Saves::StoreItem(c.id, c.locked, c.videos);
        EXPECT_EQ(item.IsLocked(), c.expectLocked) << c.id;
        // The stored count begins at 0 even for an item authored with 3 videos; the authored
        // number only affects the initial lock.
        EXPECT_EQ(item.GetVideoCount(), 0) << c.id;
        auto disk = OnDisk();
        EXPECT_EQ(disk[c.id], 1) << c.id;
        EXPECT_EQ(disk[std::string(c.id) + "Locked"], c.expectLocked ? 1 : 0) << c.id;
        EXPECT_EQ(disk[std::string(c.id) + "VideoAdsCount"], 0) << c.id;
    }
    // What the store changed survives a later creation of the same record.
    auto video = Saves::StoreItem("skin_video", false, 3);
    video.SetIsLocked(false);
    video.SetVideoCount(2);
    // The same authored flags would lock the item again and reset its count if creation rewrote an
    // existing record.
    auto again = Saves::StoreItem("skin_video", false, 3);
    EXPECT_FALSE(again.IsLocked());
    EXPECT_EQ(again.GetVideoCount(), 2);
}

TEST_F(SavesTest, StoreItemLockedFlagIsTrueOnlyForOne) {
    auto item = Saves::StoreItem("skin_odd", true, 0);
    // The number is changed behind the item's back and without a relaunch, so the item must read
    // the store on each query. The flag is compared with exactly 1, so 2 means unlocked.
    Prefs().SetInt("skin_oddLocked", 2);
    EXPECT_FALSE(item.IsLocked());
}

}  // namespace

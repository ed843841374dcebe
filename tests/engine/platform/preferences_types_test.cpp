// Typed reads tell a missing key from one holding another type, without probing with defaults.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/platform/preferences.h"

using engine::Preferences;

TEST(PreferencesTypes, TypedReadsAnswerOnlyForTheTypeTheKeyHolds) {
    Preferences p;
    p.SetInt("i", std::numeric_limits<int32_t>::min());  // a value a sentinel default could be
    // NaN never compares equal, not even to itself, so the stored value is checked with isnan at
    // the end.
    p.SetFloat("f", std::numeric_limits<float>::quiet_NaN());
    // An empty string still counts as a stored value: the key reports String, unlike "missing".
    p.SetString("s", "");
    struct Case {
        const char* key;
        Preferences::Type type;
    };
    for (const Case& c : {Case{"i", Preferences::Type::Int}, Case{"f", Preferences::Type::Float},
                          Case{"s", Preferences::Type::String}, Case{"missing", Preferences::Type::None}}) {
        // At most one typed read may answer for each key: for "f" only TryGetFloat returns a
        // value, and for "missing" all three stay empty.
        EXPECT_EQ(p.TypeOf(c.key), c.type) << c.key;
        EXPECT_EQ(p.TryGetInt(c.key).has_value(), c.type == Preferences::Type::Int) << c.key;
        EXPECT_EQ(p.TryGetFloat(c.key).has_value(), c.type == Preferences::Type::Float) << c.key;
        EXPECT_EQ(p.TryGetString(c.key).has_value(), c.type == Preferences::Type::String) << c.key;
    }
    EXPECT_EQ(*p.TryGetInt("i"), std::numeric_limits<int32_t>::min());
    EXPECT_TRUE(std::isnan(*p.TryGetFloat("f")));
    EXPECT_EQ(*p.TryGetString("s"), "");
}

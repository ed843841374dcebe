// A location's records against its levels: current level, next level, what is left to build,
// completeness, the location list, and the checks on authored locations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/fields.h"
#include "engine/core/log.h"
#include "game/core/saves/saves.h"
#include "game/meta/location.h"
#include "game/meta/location_manager.h"
#include "support/test_world.h"

namespace game {
namespace {

// Levels numbered 0 .. n-1 with the given building ids.
std::shared_ptr<Location> MakeLocation(const std::string& id, std::vector<std::vector<int>> levels) {
    auto l = std::make_shared<Location>();
    l->_id = id;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        LocationLevel level;
        level._level = int(i);
        // The name joins location id, level and building id, so building 5 of level 0 in "loc"
        // becomes "loc0_5" and names stay distinct across levels that reuse an id.
        for (int b : levels[i]) level._entityData.push_back({b, nullptr, id + std::to_string(i) + "_" + std::to_string(b), 10, 0, {}, false, false});
        l->_levels.push_back(level);
    }
    return l;
}
// Builds a record for the id "loc" from pairs of level and building id, kept in the given order.
LocationSaveData Record(std::vector<std::pair<int, int>> entries) {
    LocationSaveData r{"loc", {}, 0};
    for (auto [level, id] : entries) r.Data.push_back({level, id, 0});
    return r;
}

// Gathers the text of every error logged during a test, so a test can check both that a message
// appeared and that none did.
class LocationRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Saves::Reload();
        token = engine::Log::AddListener([this](engine::LogLevel l, std::string_view t) {
            // The text arrives as a view, so it is copied into an owned string that can outlive
            // the callback.
            if (l == engine::LogLevel::Error) errors.emplace_back(t);
        });
    }
    // The listener captures this, so it has to be removed before the fixture and its errors vector
    // are destroyed.
    void TearDown() override { engine::Log::RemoveListener(token); }
    test::TestWorld world;
    std::vector<std::string> errors;
    int token = 0;
};

TEST_F(LocationRulesTest, AFreshRecordHoldsTheFirstBuildingOfTheFirstLevel) {
    // The ids start at 5 to show that the first building is chosen by its position in the level,
    // not by having id 0.
    auto loc = MakeLocation("loc", {{5, 6}, {1}});
    LocationSaveData fresh = location_rules::FreshRecord(*loc);
    EXPECT_EQ(fresh.Id, "loc");
    ASSERT_EQ(fresh.Data.size(), 1u);
    EXPECT_EQ(fresh.Data[0].Level, 0);
    EXPECT_EQ(fresh.Data[0].EntityId, 5);
    EXPECT_EQ(location_rules::CurrentLevel(fresh), 0);
    // Without a file the manager answers from a fresh record and stores nothing.
    LocationManager manager;
    EXPECT_EQ(manager.GetCurrentLevel(*loc), 0);
    // Loading still finds nothing, which shows that the question above did not write a record.
    EXPECT_FALSE(location_rules::Load(*loc));
}

TEST_F(LocationRulesTest, CurrentLevelNextLevelAndCompleteness) {
    auto loc = MakeLocation("loc", {{0}, {0, 1}, {0}});
    struct Case {
        std::vector<std::pair<int, int>> entries;
        int current;
        int next;  // -1: none
        // The two flags are not opposites. An empty record is neither pending nor complete, while
        // one with levels 0 and 2 built is both: the last level is finished, yet level 1 still has
        // a building to offer.
        bool pending, complete;
    };
    const Case cases[] = {
        {{}, 0, 1, false, false},
        {{{0, 0}, {1, 0}, {1, 1}}, 1, 2, true, false},         // three entries: levels 0 to 2 are looked at
        {{{0, 0}, {1, 0}}, 1, 2, true, false},                 // level 1 still has building 1
        {{{0, 0}, {1, 0}, {1, 1}, {2, 0}}, 2, -1, false, true},
        {{{0, 0}, {2, 0}}, 2, -1, true, true},                  // the last level reached, level 1 unbuilt
        {{{7, 0}}, 7, -1, true, false},                         // an entry for a level that no longer exists
    };
    for (const Case& c : cases) {
        LocationSaveData r = Record(c.entries);
        SCOPED_TRACE(c.entries.size());
        EXPECT_EQ(location_rules::CurrentLevel(r), c.current);
        const LocationLevel* next = location_rules::NextLevel(*loc, c.current);
        // NextLevel returns null when no level follows, as for current level 2 of 0 to 2 or for
        // the unknown level 7. Levels are numbered from 0, so -1 can stand for that in the table.
        EXPECT_EQ(next ? next->_level : -1, c.next);
        EXPECT_EQ(location_rules::IsCanBuildLastLevel(*loc, &r), c.pending);
        EXPECT_EQ(location_rules::IsLocationComplete(*loc, r), c.complete);
    }
    // A location without a record is accepted as a null pointer and has nothing pending.
    EXPECT_FALSE(location_rules::IsCanBuildLastLevel(*loc, nullptr));
}

TEST_F(LocationRulesTest, TwoLevelsOfTwoBuildingsAreCompleteOnlyWhenAllFourAreBuilt) {
    auto loc = MakeLocation("loc", {{1, 2}, {3, 4}});
    // Only building 4 of level 1 is left out, so a last level that has been started but not
    // finished still counts as pending.
    LocationSaveData r = Record({{0, 1}, {0, 2}, {1, 3}});
    EXPECT_TRUE(location_rules::IsCanBuildLastLevel(*loc, &r));
    r.Data.push_back({1, 4, 0});
    EXPECT_FALSE(location_rules::IsCanBuildLastLevel(*loc, &r));
    EXPECT_TRUE(location_rules::IsLocationComplete(*loc, r));
}

// The shift depends on how many digits the id has: 23 moves level 1 up two places to give 123,
// while 2 moves it one place to give 12. Level 0 leaves no leading digit, and id 0 still takes up
// a place, so level 12 becomes 120.
TEST_F(LocationRulesTest, KeysJoinTheDigitsOfLevelAndId) {
    EXPECT_EQ(location_rules::EntityKey(1, 23), 123);
    EXPECT_EQ(location_rules::EntityKey(1, 2), 12);
    EXPECT_EQ(location_rules::EntityKey(0, 2), 2);
    EXPECT_EQ(location_rules::EntityKey(12, 0), 120);
}

TEST_F(LocationRulesTest, TheListGivesTheCurrentAndTheNextLocation) {
    LocationManager manager;
    manager.SetLocations({MakeLocation("a", {{0}}), MakeLocation("b", {{0}})});
    EXPECT_EQ(manager.GetCurrentLocationId(), "a");  // a fresh install
    EXPECT_EQ(manager.GetCurrentLocation()->Id(), "a");
    EXPECT_EQ(manager.GetNextLocation()->Id(), "b");
    // An id that is not in the list leads to the first location and, as the check below shows,
    // logs no error.
    EXPECT_EQ(manager.GetNextLocation("nowhere")->Id(), "a");
    EXPECT_TRUE(manager.IsNextLocationAvailable());
    EXPECT_TRUE(errors.empty());

    // Moves the saved location on from "a" to "b", the last in the list, so the checks that follow
    // run at the end of it.
    manager.GetNextLocationSave();
    EXPECT_EQ(Saves::Location().Value(), "b");
    EXPECT_FALSE(manager.IsNextLocationAvailable());
    EXPECT_EQ(manager.GetNextLocation(), nullptr);
    // The availability question and the failed lookup together log exactly one error, so asking
    // first does not add a second message.
    EXPECT_EQ(errors, std::vector<std::string>{"Next location doesn't exist"});
    // At the end of the list the saved location is kept rather than cleared or wrapped round to
    // "a".
    manager.GetNextLocationSave();
    EXPECT_EQ(Saves::Location().Value(), "b");

    Saves::Location().SetValue("gone");
    EXPECT_EQ(manager.GetCurrentLocation(), nullptr);
    // Earlier errors are still in the vector, so only the newest one is compared.
    EXPECT_EQ(errors.back(), "Location gone doesn't exist");
}

TEST_F(LocationRulesTest, AuthoredLocationsAreChecked) {
    // Each document is valid JSON that breaks one rule, paired with a fragment of the message
    // expected for it. An id has to be usable as a save file name, which rules out both an empty
    // one and one containing a path.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"_id": "", "_levels": [{"_level": 0, "_entityData": [{"_id": 0, "_name": "A", "_entities": [{"_name": "A"}]}]}]})", "cannot name a save file"},
        {R"({"_id": "../x", "_levels": [{"_level": 0, "_entityData": [{"_id": 0, "_name": "A", "_entities": [{"_name": "A"}]}]}]})", "cannot name a save file"},
        {R"({"_id": "a", "_levels": []})", "first level with at least one building"},
        {R"({"_id": "a", "_levels": [{"_level": 1, "_entityData": [{"_id": 0, "_name": "A", "_entities": [{"_name": "A"}]}]}]})", "is not its position"},
        {R"({"_id": "a", "_levels": [{"_level": 0, "_entityData": [{"_id": 1, "_name": "A", "_entities": [{"_name": "A"}]},
                                                                  {"_id": 1, "_name": "B", "_entities": [{"_name": "B"}]}]}]})", "used twice"},
        {R"({"_id": "a", "_levels": [{"_level": 0, "_entityData": [{"_id": -3, "_name": "A", "_entities": [{"_name": "A"}]}]}]})", "negative"},
        {R"({"_id": "a", "_levels": [{"_level": 0, "_entityData": [{"_id": 0, "_name": "A", "_entities": []}]}]})", "at least one piece"},
    };
    for (auto& [json, message] : cases) {
        Location l;
        // A new context and Location for each case keep the errors of one document from satisfying
        // the check on the next. Broken rules are collected in the context while the fields are
        // read, so no separate validation call is needed.
        engine::ReadContext ctx("loc.json");
        engine::ReadReflected(engine::Json::parse(json), l, ctx);
        EXPECT_TRUE(ctx.Failed()) << json;
        EXPECT_NE(ctx.ErrorText().find(message), std::string::npos) << ctx.ErrorText();
    }
}

}  // namespace
}  // namespace game

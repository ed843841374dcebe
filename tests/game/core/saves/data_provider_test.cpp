/*
 * Checks a container that holds a mixed list of values and hands them back by requested type.
 * Plain values are matched by exact type, engine objects by their dynamic type, and shared records
 * by any base they derive from. When several values fit, the earliest in constructor order is
 * returned, and when none fits the caller gets a zero value or null. The small types declared
 * between the tests exist only to build the inheritance cases.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/entity.h"
#include "engine/core/world.h"
#include "game/core/saves/data_provider.h"
#include "support/game_test_world.h"

namespace {

using game::DataProvider;

TEST(DataProviderTest, AnswersTheFirstValueOfTheAskedTypeOrItsZeroValue) {
    DataProvider data(7, "x");
    EXPECT_EQ(data.GetData<int>(), 7);
    EXPECT_EQ(data.GetData<std::string>(), "x");
    EXPECT_EQ(data.GetData<float>(), 0.0f);
    EXPECT_FALSE(data.GetData<bool>());

    // Each type has two candidates in this list, so the answers 3, 2.5 and true show that the
    // first one given is chosen, not the last.
    DataProvider several(2.5f, 3, true, 4, false, 9.0f);
    EXPECT_EQ(several.GetData<int>(), 3);
    EXPECT_EQ(several.GetData<float>(), 2.5f);
    EXPECT_TRUE(several.GetData<bool>());

    // No numeric conversions: a bool is not an int and an int is not a float.
    DataProvider flag(true);
    EXPECT_EQ(flag.GetData<int>(), 0);
    DataProvider whole(5);
    EXPECT_EQ(whole.GetData<float>(), 0.0f);

    DataProvider empty;
    EXPECT_EQ(empty.GetData<int>(), 0);
    EXPECT_EQ(empty.GetData<std::string>(), "");
}

struct Position {
    float x = 0;
    int lane = 0;
};

// A record needs no base class or registration to be stored. When it is absent, a
// default-constructed one comes back, so lane is 0.
TEST(DataProviderTest, PlainRecordsMatchByExactType) {
    DataProvider data(1, Position{2.5f, 3});
    EXPECT_EQ(data.GetData<Position>().lane, 3);
    DataProvider none(1);
    EXPECT_EQ(none.GetData<Position>().lane, 0);
}

// This interface has no engine base, so finding a component through it takes a cast across the
// inheritance tree, not just up it.
struct ISpeaker {
    virtual ~ISpeaker() = default;
    virtual int Word() const = 0;
};
class Speaker : public engine::Component, public ISpeaker {
public:
    int Word() const override { return 42; }
};
class LoudSpeaker : public Speaker {};
class Other : public engine::Component {};

TEST(DataProviderTest, EngineObjectsMatchByDynamicTypeAndReadNullOnceDestroyed) {
    test::GameTestWorld world;
    auto* e = world->CreateEntity("Holder");
    auto* other = e->AddComponent<Other>();
    auto* loud = e->AddComponent<LoudSpeaker>();
    // The order matters: both components are an engine::Component, and a request for that base
    // must return the one listed first.
    DataProvider data(5, other, loud);

    EXPECT_EQ(data.GetData<LoudSpeaker*>(), loud);
    EXPECT_EQ(data.GetData<Speaker*>(), loud);  // derived types match
    ASSERT_NE(data.GetData<ISpeaker*>(), nullptr);
    EXPECT_EQ(data.GetData<ISpeaker*>()->Word(), 42);
    EXPECT_EQ(data.GetData<engine::Component*>(), other);  // first of the type
    EXPECT_EQ(data.GetData<engine::Ref<Speaker>>().Get(), loud);
    EXPECT_EQ(data.GetData<int>(), 5);

    // The provider still lists the destroyed object, yet must answer null for it instead of a
    // dangling pointer. The other component stays reachable.
    world->DestroyImmediate(loud);
    EXPECT_EQ(data.GetData<Speaker*>(), nullptr);
    EXPECT_EQ(data.GetData<engine::Component*>(), other);
}

struct BaseSettings : engine::Record {
    int speed = 3;
};
struct RunSettings : BaseSettings {};

// Shared pointers compare by address, so these checks also show that the very same record is
// returned, not a copy.
TEST(DataProviderTest, SharedRecordsMatchAnyBaseTheyDeriveFrom) {
    auto settings = std::make_shared<const RunSettings>();
    DataProvider data(settings);
    EXPECT_EQ(data.GetData<std::shared_ptr<const RunSettings>>(), settings);
    EXPECT_EQ(data.GetData<std::shared_ptr<const BaseSettings>>(), settings);
    EXPECT_EQ(data.GetData<std::shared_ptr<const engine::Record>>(), settings);
    DataProvider none(1);
    EXPECT_EQ(none.GetData<std::shared_ptr<const BaseSettings>>(), nullptr);
}

// A member template cannot be virtual, so GetData on the interface has to reach the stored values
// through something the concrete class supplies.
TEST(DataProviderTest, IsUsableThroughItsInterface) {
    std::unique_ptr<game::IDataProvider> data = std::make_unique<DataProvider>(12);
    EXPECT_EQ(data->GetData<int>(), 12);
}

}  // namespace

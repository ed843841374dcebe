/*
 * Checks how whole records are written to and read from .dat files in the data folder, one file
 * per record name. A save replaces the previous record, and a load gives back either the decoded
 * record or nothing. A file that cannot be decoded is logged and renamed so that its name can be
 * used again, while a record that does not exist is an ordinary, silent result. Names that are not
 * plain file names are refused before any file is touched.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/core/saves/save_records.h"
#include "game/core/saves/serializer.h"
#include "support/game_test_world.h"

namespace {

namespace fs = std::filesystem;
using game::EntitySaveData;
using game::LocationSaveData;
using game::Serializer;

class SerializerTest : public ::testing::Test {
protected:
    // The directory listing comes in no fixed order, so callers have to search the names, not rely
    // on positions.
    std::vector<std::string> FilesInDataDir() {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(world.DataDir())) names.push_back(e.path().filename().string());
        return names;
    }
    test::GameTestWorld world;
};

TEST_F(SerializerTest, LocationRecordRoundTripsThroughItsDatFile) {
    LocationSaveData saved;
    saved.Id = "location_1";
    saved.cost = 250;
    saved.Data = {{1, 23, 0}, {2, 7, 0}, {2, 8, 0}};
    ASSERT_TRUE(Serializer::Save("location_1", saved));
    EXPECT_TRUE(fs::exists(fs::path(world.DataDir()) / "location_1.dat"));
    EXPECT_TRUE(Serializer::IsFileExist("location_1"));

    auto loaded = Serializer::Load<LocationSaveData>("location_1");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->Id, "location_1");
    EXPECT_EQ(loaded->cost, 250);
    // The size is asserted before indexing, so a short list ends the test instead of reading past
    // its end.
    ASSERT_EQ(loaded->Data.size(), 3u);
    EXPECT_EQ(loaded->Data[0].Level, 1);
    EXPECT_EQ(loaded->Data[0].EntityId, 23);
    EXPECT_EQ(loaded->Data[2].EntityId, 8);

    // Saving again replaces the record whole.
    saved.Data.clear();
    // Clearing the list and saving again shows that the old three entries are not merged into the
    // new file.
    ASSERT_TRUE(Serializer::Save("location_1", saved));
    EXPECT_TRUE(Serializer::Load<LocationSaveData>("location_1")->Data.empty());
}

TEST_F(SerializerTest, BuildingRecordKeepsItsTime) {
    game::BuildingSaveData b;
    b.DateTimeCurrent = game::BuildingSaveData::NowUtc();
    // The fixed width adds up as 10 characters of date, the T, 8 of time and the Z.
    ASSERT_EQ(b.DateTimeCurrent.size(), 20u);  // YYYY-MM-DDTHH:MM:SSZ
    ASSERT_TRUE(Serializer::Save("Building_House", b));
    EXPECT_EQ(Serializer::Load<game::BuildingSaveData>("Building_House")->DateTimeCurrent, b.DateTimeCurrent);
}

// A missing record is normal, for instance before the first save. Loading gives nothing, deleting
// still reports success, and no error is logged.
TEST_F(SerializerTest, MissingRecordLoadsAsNothingWithoutComplaint) {
    int errors = 0;
    // The comparison is evaluated before the addition, so each error line adds 1 and other levels
    // add 0.
    int token = engine::Log::AddListener([&](engine::LogLevel l, std::string_view) { errors += l == engine::LogLevel::Error; });
    EXPECT_FALSE(Serializer::Load<LocationSaveData>("nowhere"));
    EXPECT_FALSE(Serializer::IsFileExist("nowhere"));
    EXPECT_TRUE(Serializer::Delete("nowhere"));
    engine::Log::RemoveListener(token);
    EXPECT_EQ(errors, 0);
}

TEST_F(SerializerTest, UndecodableRecordIsLoggedKeptAsideAndLoadsAsNothing) {
    // The first and last contents are not valid JSON at all. The three between them parse, but do
    // not fit the record: a text where the list belongs, a number as Id, and an array at the top.
    const std::pair<const char*, const char*> cases[] = {
        {"truncated", "{\"Id\": \"loc\", \"Data\": [{\"Level\": 1"},
        {"wrong_shape", "{\"Id\": \"loc\", \"Data\": \"many\", \"cost\": 0}"},
        {"wrong_type", "{\"Id\": 5}"},
        {"not_object", "[1, 2, 3]"},
        {"binary", "\x01\x02\xff\xfe"},
    };
    for (auto& [name, content] : cases) {
        test::WriteFile(world.DataDir(), std::string(name) + ".dat", content);
        std::vector<std::string> errorLines;
        int token = engine::Log::AddListener([&](engine::LogLevel l, std::string_view t) {
            if (l == engine::LogLevel::Error) errorLines.emplace_back(t);
        });
        engine::Log::SetEchoToStderr(false);
        auto loaded = Serializer::Load<LocationSaveData>(name);
        engine::Log::SetEchoToStderr(true);
        engine::Log::RemoveListener(token);

        EXPECT_FALSE(loaded) << name;
        // Exactly one line per bad file: it must name the file and contain no line break, so each
        // failure stays a single log entry.
        ASSERT_EQ(errorLines.size(), 1u) << name;
        EXPECT_NE(errorLines[0].find(std::string(name) + ".dat"), std::string::npos) << errorLines[0];
        EXPECT_EQ(errorLines[0].find('\n'), std::string::npos);
        // The bad file is kept under another name, and the record itself is free for a fresh save.
        EXPECT_FALSE(Serializer::IsFileExist(name)) << name;
        bool keptAside = false;
        // rfind with position 0 is a prefix test. Whatever follows "corrupt-" is left open, so the
        // test does not depend on how the suffix is made.
        for (auto& f : FilesInDataDir()) keptAside |= f.rfind(std::string(name) + ".dat.corrupt-", 0) == 0;
        EXPECT_TRUE(keptAside) << name;

        // Saving under the same name must work straight away, which shows that the failed file no
        // longer blocks the record.
        LocationSaveData fresh;
        fresh.Id = name;
        ASSERT_TRUE(Serializer::Save(name, fresh));
        EXPECT_EQ(Serializer::Load<LocationSaveData>(name)->Id, name);
    }
}

// The rule is stricter than staying inside the folder: "a/b" and ".hidden" would not climb out of
// it, but are refused as well.
TEST_F(SerializerTest, NamesThatWouldLeaveTheDataFolderAreRefused) {
    engine::Log::SetEchoToStderr(false);
    LocationSaveData r;
    for (const char* bad : {"../escape", "a/b", "", ".hidden"}) {
        EXPECT_FALSE(Serializer::Save(bad, r)) << bad;
        EXPECT_FALSE(Serializer::Load<LocationSaveData>(bad)) << bad;
        EXPECT_FALSE(Serializer::IsFileExist(bad)) << bad;
    }
    engine::Log::SetEchoToStderr(true);
    // The parent folder is where "../escape" would have ended up, so this looks for a file written
    // there despite the reported refusal.
    EXPECT_FALSE(fs::exists(fs::path(world.DataDir()).parent_path() / "escape.dat"));
}

// A default-constructed record is enough to create the file. After the delete, both the existence
// check and the load must treat the name as never saved.
TEST_F(SerializerTest, DeleteRemovesTheRecord) {
    ASSERT_TRUE(Serializer::Save("location_2", LocationSaveData{}));
    EXPECT_TRUE(Serializer::Delete("location_2"));
    EXPECT_FALSE(Serializer::IsFileExist("location_2"));
    EXPECT_FALSE(Serializer::Load<LocationSaveData>("location_2"));
}

}  // namespace

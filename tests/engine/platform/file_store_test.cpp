/*
 * Checks the store that keeps each named record as one file in a folder. Names are tested first,
 * because a name becomes part of a path: bad ones must fail in every operation and leave the disk
 * untouched. The remaining tests follow a record through save, load, overwrite, delete and being
 * moved aside, and tell a missing record, which is no error, from an unreadable one, which is
 * logged.
 */
#include "engine/platform/file_store.h"

#include <gtest/gtest.h>

#include "platform_test_support.h"

namespace {
using engine::FileStore;
using platform_test::ErrorLog;
using platform_test::ReadBytes;
using platform_test::TempDir;

TEST(FileStoreTest, NamesThatCouldLeaveTheFolderAreRefusedEverywhere) {
    // The explicit length 3 keeps the zero byte inside the name; without it the string would end
    // at "a" and be an ordinary name.
    const std::vector<std::string> bad = {
        "", ".", "..", "../escape", "a/b", "/etc/passwd", "a\\b", std::string("a\0b", 3),
        "line\nbreak", ".hidden", "a..b", std::string(FileStore::kMaxNameBytes + 1, 'n'), "\x7f"};
    // The store sits one level below the temporary folder, so a file written through "../escape"
    // would show up in parent.
    TempDir parent;
    const std::string inner = parent.File("store");
    std::filesystem::create_directory(inner);
    FileStore store(inner);
    for (const std::string& name : bad) {
        SCOPED_TRACE(name);
        ErrorLog log;
        EXPECT_FALSE(FileStore::IsValidName(name));
        EXPECT_FALSE(store.Save(name, "x"));
        EXPECT_FALSE(store.Load(name).has_value());
        EXPECT_FALSE(store.Exists(name));
        EXPECT_FALSE(store.Delete(name));
        EXPECT_EQ(store.MoveAside(name), "");
        // Six calls are made but five lines are expected: one for each store operation, with the
        // static name check silent.
        EXPECT_EQ(log.lines.size(), 5u);
    }
    EXPECT_EQ(parent.Names(), std::vector<std::string>{"store"});
    EXPECT_TRUE(std::filesystem::is_empty(inner));
}

TEST(FileStoreTest, ReasonableNamesAreAccepted) {
    // One dot inside a name is fine while "a..b" is refused, and a name of exactly kMaxNameBytes
    // passes while one byte more fails.
    for (const std::string& name : std::vector<std::string>{"Location_1", "BuildingHouse (2)", "город", "a.b", "x-y z",
                                   std::string(FileStore::kMaxNameBytes, 'n')})
        EXPECT_TRUE(FileStore::IsValidName(name)) << name;
}

TEST(FileStoreTest, RecordsRoundTripAndDeleteIsIdempotent) {
    TempDir dir;
    FileStore store(dir.Path());
    ErrorLog log;
    EXPECT_FALSE(store.Exists("loc"));
    EXPECT_FALSE(store.Load("loc").has_value());

    // The length is 12 bytes of JSON text plus a zero byte and 0xff, which shows that records are
    // kept as raw bytes.
    const std::string bytes("{\"Id\":\"loc\"}\0\xff", 14);
    ASSERT_TRUE(store.Save("loc", bytes));
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"loc.dat"});
    EXPECT_TRUE(store.Exists("loc"));
    EXPECT_EQ(store.Load("loc"), bytes);
    ASSERT_TRUE(store.Save("loc", "v2"));
    EXPECT_EQ(store.Load("loc"), "v2");

    EXPECT_TRUE(store.Delete("loc"));
    EXPECT_FALSE(store.Exists("loc"));
    // Deleting what is already gone still reports success and logs nothing.
    EXPECT_TRUE(store.Delete("loc"));
    EXPECT_TRUE(log.lines.empty());
}

TEST(FileStoreTest, MoveAsideKeepsTheBadRecordAndFreesTheName) {
    TempDir dir;
    FileStore store(dir.Path());
    ASSERT_TRUE(store.Save("loc", "garbage"));
    std::string aside = store.MoveAside("loc");
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(ReadBytes(aside), "garbage");
    EXPECT_FALSE(store.Exists("loc"));
    EXPECT_FALSE(store.Load("loc").has_value());
}

TEST(FileStoreTest, UnreadableRecordLoadsAsNothingWithAnError) {
    TempDir dir;
    FileStore store(dir.Path());
    std::filesystem::create_directory(store.PathOf("loc"));  // a folder where the record should be
    ErrorLog log;
    EXPECT_FALSE(store.Load("loc").has_value());
    EXPECT_FALSE(store.Exists("loc"));
    EXPECT_TRUE(log.Mentions(store.PathOf("loc")));
}

}  // namespace

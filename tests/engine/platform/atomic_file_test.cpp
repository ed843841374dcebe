/*
 * Checks that files are replaced whole or not at all, that failures are reported without leaving
 * temp files, and that damaged files can be set aside without losing earlier copies. Each test
 * works in its own TempDir and compares both the bytes and the folder listing, since a leftover
 * temp file would show up there. The largest test has a writer process save Preferences until it
 * is killed at random moments, then reads the file back and accepts nothing but one of two
 * complete versions.
 */
#include "engine/platform/atomic_file.h"

#include <gtest/gtest.h>

#include <cctype>

#include "engine/content/json.h"
#include "engine/platform/preferences.h"
#include "platform_test_support.h"
#include "support/kill_loop.h"

namespace {
using engine::AtomicFile::Append;
using engine::AtomicFile::MoveAside;
using engine::AtomicFile::Read;
using engine::AtomicFile::ReadStatus;
using engine::AtomicFile::Write;
using platform_test::ReadBytes;
using platform_test::TempDir;
using platform_test::WriteBytes;

TEST(AtomicFileTest, WriteReplacesAndReadReportsMissing) {
    TempDir dir;
    const std::string file = dir.File("f.dat");
    std::string out, error;
    EXPECT_EQ(Read(file, out, &error), ReadStatus::Missing);

    // The explicit length of 4 matters: built from the literal alone, the string would end at the
    // zero byte and hold just "a".
    const std::string binary("a\0b\xff", 4);
    ASSERT_TRUE(Write(file, binary, &error)) << error;
    ASSERT_EQ(Read(file, out, &error), ReadStatus::Ok);
    EXPECT_EQ(out, binary);
    ASSERT_TRUE(Write(file, "", &error)) << error;
    // Writing nothing leaves an existing, empty file, so the status is Ok and not Missing.
    ASSERT_EQ(Read(file, out, &error), ReadStatus::Ok);
    EXPECT_EQ(out, "");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"f.dat"});  // no temp file left

    EXPECT_EQ(Read(dir.Path(), out, &error), ReadStatus::Failed);  // a folder is not a file
    EXPECT_NE(error.find(dir.Path()), std::string::npos);
    // Write does not create parent folders; it fails when they are absent.
    EXPECT_FALSE(Write(dir.File("no/such/folder"), "x", &error));
}

TEST(AtomicFileTest, AppendCreatesThenAddsAfterWhatIsThere) {
    TempDir dir;
    const std::string file = dir.File("log.jsonl");
    std::string error;
    ASSERT_TRUE(Append(file, "one\n", &error)) << error;
    // Larger than one copy buffer, so the copy loop runs more than once.
    const std::string big(200000, 'b');
    ASSERT_TRUE(Append(file, big, &error)) << error;
    // Appending nothing succeeds and leaves the content as it was, which the comparison below
    // confirms.
    ASSERT_TRUE(Append(file, "", &error)) << error;
    ASSERT_TRUE(Append(file, "two\n", &error)) << error;
    EXPECT_EQ(ReadBytes(file), "one\n" + big + "two\n");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"log.jsonl"});
    EXPECT_FALSE(Append(dir.File("no/such/folder"), "x", &error));
    EXPECT_FALSE(Append(dir.Path(), "x", &error));  // a folder cannot be copied
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"log.jsonl"});
}

// "<file>.corrupt-YYYYMMDD-HHMMSS", optionally "-N".
bool IsAsideName(const std::string& aside, const std::string& file) {
    const std::string prefix = file + ".corrupt-";
    if (aside.rfind(prefix, 0) != 0) return false;
    std::string rest = aside.substr(prefix.size());
    std::string shape;
    // Turning each digit into 9 reduces the check to comparing shapes. The cast is needed because
    // isdigit is undefined for negative char values.
    for (char c : rest) shape += std::isdigit(static_cast<unsigned char>(c)) ? '9' : c;
    // In the counter form, index 16 is the first digit after the second dash, so
    // "99999999-999999-12" before mapping passes while "99999999-999999-1x" does not.
    return shape == "99999999-999999" ||
           (shape.rfind("99999999-999999-9", 0) == 0 && shape.find_first_not_of('9', 16) == std::string::npos);
}

TEST(AtomicFileTest, MoveAsideNeverOverwritesAnEarlierCopy) {
    TempDir dir;
    const std::string file = dir.File("prefs.json");
    std::vector<std::string> asides;
    for (int i = 0; i < 3; ++i) {  // same second: the later ones get a counter
        // The file has to be written anew on each pass, because MoveAside took the previous one
        // away.
        WriteBytes(file, "bad " + std::to_string(i));
        std::string error;
        std::string aside = MoveAside(file, &error);
        ASSERT_FALSE(aside.empty()) << error;
        // Names with and without a counter both pass, as the loop may cross into a new second.
        EXPECT_TRUE(IsAsideName(aside, file)) << aside;
        asides.push_back(aside);
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadBytes(asides[i]), "bad " + std::to_string(i));
    EXPECT_FALSE(std::filesystem::exists(file));
    std::string error;
    // With no file left to move, the result is an empty name and the error says why.
    EXPECT_EQ(MoveAside(file, &error), "");
    EXPECT_FALSE(error.empty());
}

// Two contents that differ in every key and in length, so any torn or mixed file is caught.
void FillVersion(engine::Preferences& p, int version) {
    for (int i = 0; i < 20; ++i) {
        p.SetInt("int_" + std::to_string(i), version * 1000 + i);
        p.SetFloat("float_" + std::to_string(i), static_cast<float>(version) + i * 0.1f);
        // Version 0 gives 30 times 'a', version 1 gives 55 times 'b'. The quote has to be escaped
        // in JSON and the é takes more than one byte, so a cut in the wrong place is more likely
        // to show.
        p.SetString("text_" + std::to_string(i), std::string(30 + version * 25, char('a' + version)) + "\"é");
    }
}

// Both ways the store is saved: waiting for each write, and handing bursts of changes to the
// background writer, which writes the newest of them (coalesced) while more arrive.
TEST(AtomicFileTest, WriterKilledAtRandomMomentsAlwaysLeavesAWholeVersion) {
    struct Mode {
        const char* name;
        bool background;
    };
    for (const Mode mode : {Mode{"each save waited for", false}, Mode{"background saves, coalesced", true}}) {
        SCOPED_TRACE(mode.name);
        TempDir dir;
        // The expected contents come straight from memory and never pass through the file under
        // test.
        nlohmann::json versions[2];
        for (int v = 0; v < 2; ++v) {
            engine::Preferences p;
            FillVersion(p, v);
            versions[v] = p.ToJson();
        }
        int seen[2] = {0, 0};
        test::KillRepeatedly(
            40, 20261223, 4000,
            [&](const std::function<void()>& ready) {
                engine::Preferences p;
                // The folder is shared by all iterations of a mode, so a new writer starts from
                // what the killed one left behind.
                p.Load(dir.Path());
                FillVersion(p, 0);
                if (!p.Save()) _exit(3);
                ready();  // the first version is on disk
                // Starts at 1 so that the first save after ready() already changes the content;
                // from then on the two versions alternate until the kill.
                for (int n = 1;; ++n) {
                    FillVersion(p, n % 2);
                    if (mode.background) p.SaveInBackground();
                    else if (!p.Save()) _exit(3);
                }
            },
            [&](int iteration) {
                std::string bytes, error;
                // A failed ASSERT returns from this lambda only, not from the whole test.
                ASSERT_EQ(Read(dir.File(engine::Preferences::kFileName), bytes, &error), ReadStatus::Ok)
                    << "iteration " << iteration << ": " << error;
                // The last argument turns exceptions off, so a torn file gives a discarded value
                // instead of throwing.
                nlohmann::json parsed = nlohmann::json::parse(bytes, nullptr, false);
                ASSERT_FALSE(parsed.is_discarded()) << "iteration " << iteration << ": torn file";
                bool isFirst = parsed == versions[0], isSecond = parsed == versions[1];
                ASSERT_TRUE(isFirst || isSecond) << "iteration " << iteration << ": mixed content";
                ++seen[isFirst ? 0 : 1];
            });
        // Which version survives depends on timing, so the counts are recorded, not asserted. The
        // prefix keeps the second mode from overwriting the first mode's numbers.
        RecordProperty(std::string(mode.background ? "background_" : "") + "first_version", seen[0]);
        RecordProperty(std::string(mode.background ? "background_" : "") + "second_version", seen[1]);
        for (const std::string& name : dir.Names())
            EXPECT_EQ(name.find("corrupt"), std::string::npos) << name;
        // The temp files of the killed writers go at the next start; the file itself stays.
        engine::AtomicFile::RemoveStaleTemps(dir.Path());
        EXPECT_EQ(dir.Names(), std::vector<std::string>{engine::Preferences::kFileName});
    }
}

TEST(AtomicFileTest, CopyAsideKeepsTheOriginalThroughTheNextWrite) {
    TempDir dir;
    const std::string file = dir.File("prefs.json");
    WriteBytes(file, "damaged");
    std::string error;
    std::string aside = engine::AtomicFile::CopyAside(file, &error);
    ASSERT_FALSE(aside.empty()) << error;
    EXPECT_TRUE(IsAsideName(aside, file)) << aside;
    EXPECT_EQ(ReadBytes(file), "damaged");
    // Replacing the original must not reach the copy, so the damaged bytes stay available after a
    // good save.
    ASSERT_TRUE(Write(file, "clean", &error)) << error;
    EXPECT_EQ(ReadBytes(aside), "damaged");
    EXPECT_EQ(ReadBytes(file), "clean");
    // As with MoveAside, a missing source gives an empty name and a filled error.
    EXPECT_EQ(engine::AtomicFile::CopyAside(dir.File("absent"), &error), "");
    EXPECT_FALSE(error.empty());
}

}  // namespace

#include "engine/platform/atomic_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <random>

#include "engine/content/json.h"
#include "engine/platform/preferences.h"
#include "platform_test_support.h"

namespace {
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

    const std::string binary("a\0b\xff", 4);
    ASSERT_TRUE(Write(file, binary, &error)) << error;
    ASSERT_EQ(Read(file, out, &error), ReadStatus::Ok);
    EXPECT_EQ(out, binary);
    ASSERT_TRUE(Write(file, "", &error)) << error;
    ASSERT_EQ(Read(file, out, &error), ReadStatus::Ok);
    EXPECT_EQ(out, "");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"f.dat"});  // no temp file left

    EXPECT_EQ(Read(dir.Path(), out, &error), ReadStatus::Failed);  // a folder is not a file
    EXPECT_NE(error.find(dir.Path()), std::string::npos);
    EXPECT_FALSE(Write(dir.File("no/such/folder"), "x", &error));
}

// "<file>.corrupt-YYYYMMDD-HHMMSS", optionally "-N".
bool IsAsideName(const std::string& aside, const std::string& file) {
    const std::string prefix = file + ".corrupt-";
    if (aside.rfind(prefix, 0) != 0) return false;
    std::string rest = aside.substr(prefix.size());
    std::string shape;
    for (char c : rest) shape += std::isdigit(static_cast<unsigned char>(c)) ? '9' : c;
    return shape == "99999999-999999" ||
           (shape.rfind("99999999-999999-9", 0) == 0 && shape.find_first_not_of('9', 16) == std::string::npos);
}

TEST(AtomicFileTest, MoveAsideNeverOverwritesAnEarlierCopy) {
    TempDir dir;
    const std::string file = dir.File("prefs.json");
    std::vector<std::string> asides;
    for (int i = 0; i < 3; ++i) {  // same second: the later ones get a counter
        WriteBytes(file, "bad " + std::to_string(i));
        std::string error;
        std::string aside = MoveAside(file, &error);
        ASSERT_FALSE(aside.empty()) << error;
        EXPECT_TRUE(IsAsideName(aside, file)) << aside;
        asides.push_back(aside);
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadBytes(asides[i]), "bad " + std::to_string(i));
    EXPECT_FALSE(std::filesystem::exists(file));
    std::string error;
    EXPECT_EQ(MoveAside(file, &error), "");
    EXPECT_FALSE(error.empty());
}

// Two contents that differ in every key and in length, so any torn or mixed file is caught.
void FillVersion(engine::Preferences& p, int version) {
    for (int i = 0; i < 20; ++i) {
        p.SetInt("int_" + std::to_string(i), version * 1000 + i);
        p.SetFloat("float_" + std::to_string(i), static_cast<float>(version) + i * 0.1f);
        p.SetString("text_" + std::to_string(i), std::string(30 + version * 25, char('a' + version)) + "\"é");
    }
}

TEST(AtomicFileTest, WriterKilledAtRandomMomentsAlwaysLeavesAWholeVersion) {
    TempDir dir;
    nlohmann::json versions[2];
    for (int v = 0; v < 2; ++v) {
        engine::Preferences p;
        FillVersion(p, v);
        versions[v] = p.ToJson();
    }
    std::mt19937 random(20261223);
    int seen[2] = {0, 0};
    for (int iteration = 0; iteration < 40; ++iteration) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            engine::Preferences p;
            p.Load(dir.Path());
            for (int n = 0;; ++n) {
                FillVersion(p, n % 2);
                if (!p.Save()) _exit(3);
                if (n == 0 && write(ready[1], "x", 1) != 1) _exit(4);
            }
        }
        close(ready[1]);
        char c;
        ASSERT_EQ(read(ready[0], &c, 1), 1);  // the first save is done
        close(ready[0]);
        usleep(std::uniform_int_distribution<useconds_t>(0, 4000)(random));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer stopped on its own, status " << status;

        std::string bytes, error;
        ASSERT_EQ(Read(dir.File(engine::Preferences::kFileName), bytes, &error), ReadStatus::Ok)
            << "iteration " << iteration << ": " << error;
        nlohmann::json parsed = nlohmann::json::parse(bytes, nullptr, false);
        ASSERT_FALSE(parsed.is_discarded()) << "iteration " << iteration << ": torn file";
        bool isFirst = parsed == versions[0], isSecond = parsed == versions[1];
        ASSERT_TRUE(isFirst || isSecond) << "iteration " << iteration << ": mixed content";
        ++seen[isFirst ? 0 : 1];
    }
    RecordProperty("first_version", seen[0]);
    RecordProperty("second_version", seen[1]);
    for (const std::string& name : dir.Names())
        EXPECT_EQ(name.find("corrupt"), std::string::npos) << name;
}

}  // namespace

/*
 * Gives each test its own surroundings: a private data folder, process-wide engine services
 * pointed at it and seeded, then a world with content booted on request. Setup errors become gtest
 * failures rather than exceptions, so construction carries on after them. Temporary folders are
 * noted in one static list and deleted at program exit, while a test world's own folder goes
 * earlier, in its destructor.
 */
#include "support/test_world.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

#include "engine/content/assets.h"
#include "engine/content/boot.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/platform/background_writer.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/preferences.h"

namespace test {
namespace fs = std::filesystem;

namespace {
// Every folder made for a test program goes when the program ends.
struct MadeDirs {
    std::vector<std::string> dirs;
    ~MadeDirs() {
        std::error_code ec;
        // The error code keeps this destructor from throwing; a folder already removed by its test
        // world is no error.
        for (auto& d : dirs) fs::remove_all(d, ec);
    }
};
MadeDirs& Made() {
    static MadeDirs m;
    return m;
}
}  // namespace

std::string MakeTempDir(const std::string& prefix) {
    static std::atomic<int> counter{0};
    // The process id separates test programs running side by side, the counter separates calls:
    // snack-test-4321-0, then snack-test-4321-1.
    fs::path p = fs::temp_directory_path() /
                 (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(p);
    fs::create_directories(p);
    Made().dirs.push_back(p.string());
    return p.string();
}

void WriteFile(const std::string& dir, const std::string& relativePath, const std::string& text) {
    fs::path p = fs::path(dir) / relativePath;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

std::string WriteAndCheck(const std::string& dir, const std::string& assetPath, const std::string& text) {
    // Check gets only the asset path, so `dir` must already be the assets root.
    WriteFile(dir, assetPath, text);
    engine::Assets::ClearCache();
    return engine::Assets::Check(assetPath);
}

TestWorld::TestWorld(TestWorldOptions options) {
    dataDir_ = MakeTempDir();
    std::string error;
    if (!engine::DataFolder::Use(dataDir_, &error)) ADD_FAILURE() << error;
    engine::Preferences::Instance().Load(dataDir_);
    engine::Random::Seed(options.seed);
    engine::WorldOptions wo;
    wo.headless = options.headless;
    wo.drawInterface = options.drawInterface;
    wo.assetsDir = options.assetsDir;
    world_ = std::make_unique<engine::World>(wo);
    if (options.bootContent) {
        if (!engine::BootContent(*world_, &error)) ADD_FAILURE() << "content boot failed: " << error;
    }
}

TestWorld::~TestWorld() {
    // The world goes first, so that writes queued during its destruction are still covered by the
    // flush.
    world_.reset();
    engine::BackgroundWriter::Instance().Flush();  // nothing of this test is written after its folder goes
    std::error_code ec;
    fs::remove_all(dataDir_, ec);
}

}  // namespace test

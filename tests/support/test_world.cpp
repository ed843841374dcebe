#include "support/test_world.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/content/boot.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/preferences.h"

namespace test {
namespace fs = std::filesystem;

std::string MakeTempDir(const std::string& prefix) {
    static std::atomic<int> counter{0};
    fs::path p = fs::temp_directory_path() /
                 (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(p);
    fs::create_directories(p);
    return p.string();
}

void WriteFile(const std::string& dir, const std::string& relativePath, const std::string& text) {
    fs::path p = fs::path(dir) / relativePath;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

TestWorld::TestWorld(TestWorldOptions options) {
    dataDir_ = MakeTempDir();
    std::string error;
    if (!engine::DataFolder::Use(dataDir_, &error)) ADD_FAILURE() << error;
    engine::Preferences::Instance().Load(dataDir_);
    engine::Random::Seed(options.seed);
    engine::WorldOptions wo;
    wo.headless = true;
    wo.assetsDir = options.assetsDir;
    world_ = std::make_unique<engine::World>(wo);
    if (options.bootContent) {
        if (!engine::BootContent(*world_, &error)) ADD_FAILURE() << "content boot failed: " << error;
    }
}

TestWorld::~TestWorld() {
    world_.reset();
    std::error_code ec;
    fs::remove_all(dataDir_, ec);
}

}  // namespace test

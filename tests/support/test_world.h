#pragma once
// A headless world for tests: a fresh temporary data folder (with the preferences store pointed at
// it), the real assets (or a fixture folder),
// content booted (build list, layers, scene builder), 60 virtual frames per second, seed 1.
#include <string>

#include "engine/core/world.h"

namespace test {

struct TestWorldOptions {
    std::string assetsDir = SNACK_ASSETS_DIR;
    bool bootContent = true;   // build list, layer names, scene builder
    std::uint64_t seed = 1;
    bool headless = true;      // false opens a window (tests run under Xvfb; without a display it stays headless)
    bool drawInterface = true; // false as in a headless game run, whose frames nobody sees
};

class TestWorld {
public:
    explicit TestWorld(TestWorldOptions options = {});
    ~TestWorld();

    engine::World& World() { return *world_; }
    engine::World* operator->() { return world_.get(); }
    const std::string& DataDir() const { return dataDir_; }

    void Frames(int n) { world_->StepFrames(n); }
    void Seconds(float s) { world_->StepSeconds(s); }

private:
    std::string dataDir_;
    std::unique_ptr<engine::World> world_;
};

// A fresh empty temporary directory, removed when the test program ends.
std::string MakeTempDir(const std::string& prefix = "snack-test");
// Writes `text` to `dir/relativePath`, creating folders.
void WriteFile(const std::string& dir, const std::string& relativePath, const std::string& text);
// Writes a content file into the assets folder `dir` and checks it as the content checker would
// (the cache emptied first): "" when it loads, else its errors.
std::string WriteAndCheck(const std::string& dir, const std::string& assetPath, const std::string& text);

}  // namespace test

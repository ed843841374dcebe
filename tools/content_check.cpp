// Loads every authored file under the assets folder and reports each problem on its own line: bad
// fields, dangling references, and names called by text (button messages, animation events) that no
// component of their target answers.
// Exit code 0 when everything loads, 1 when anything is wrong, 2 for bad arguments.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/content/assets.h"
#include "engine/content/boot.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

int main(int argc, char** argv) {
    std::string assets = SNACK_ASSETS_DIR;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--assets") == 0 && i + 1 < argc) {
            assets = argv[++i];
        } else {
            std::fprintf(stderr, "usage: snack-content-check [--assets DIR]\n");
            return 2;
        }
    }
    engine::WorldOptions options;
    options.headless = true;
    options.assetsDir = assets;
    engine::World world(options);
    std::string error;
    if (!engine::BootContent(world, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    int files = 0, failures = 0;
    for (const std::string& path : engine::Assets::List()) {
        if (path.size() < 5 || path.compare(path.size() - 5, 5, ".json") != 0) continue;
        ++files;
        std::string problem = engine::Assets::Check(path);
        if (!problem.empty()) {
            ++failures;
            std::fprintf(stderr, "%s\n", problem.c_str());
        }
    }
    std::printf("content check: %d files, %d with errors\n", files, failures);
    return failures ? 1 : 0;
}

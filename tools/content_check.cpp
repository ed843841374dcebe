// Loads every authored file under the assets folder and reports each problem on its own line: bad
// fields, dangling references, and names called by text (button messages, animation events) that no
// component of their target answers.
// Exit code 0 when everything loads, 1 when anything is wrong, 2 for bad arguments.
//
// A fault is reported where it is: a file that fails only because a file it uses is broken is
// counted, not listed again, and faults of the content as a whole (no scenes, no levels) come once.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/content/assets.h"
#include "engine/content/boot.h"
#include "engine/content/json.h"
#include "engine/content/template.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/core/game_settings.h"
#include "game/level/level_controller.h"
#include "game/level/level_segments_config.h"

namespace {
namespace fs = std::filesystem;
using Problems = std::vector<std::string>;

bool IsJson(const std::string& path) { return path.size() >= 5 && path.compare(path.size() - 5, 5, ".json") == 0; }

// Nothing else can be checked without it.
bool CheckAssetsFolder(const std::string& assets, Problems& out) {
    engine::Assets::SetRoot(assets);
    std::error_code ec;
    if (!fs::is_directory(assets, ec)) {
        out.push_back("assets folder not found: " + assets);
        return false;
    }
    for (const std::string& path : engine::Assets::List())
        if (IsJson(path)) return true;
    out.push_back(assets + ": no content files (an empty assets folder)");
    return false;
}

// The game starts from the build list: scene 0 is the start-up scene.
void CheckBuildList(Problems& out) {
    std::error_code ec;
    const fs::path file = engine::Assets::FullPath("build.json");
    if (!fs::exists(file, ec)) {
        out.push_back("build.json: file not found: the game has no build list");
        return;
    }
    if (!fs::is_regular_file(file, ec)) {
        out.push_back("build.json: not a file: the game has no build list");
        return;
    }
    auto doc = engine::Assets::LoadJson("build.json");
    if (!doc) return;  // the file's own check says why
    auto scenes = doc->find("scenes");
    if (scenes != doc->end() && scenes->is_array() && scenes->empty())
        out.push_back("build.json: /scenes: the build list is empty: the game has no start-up scene");
}

// A level template the pool places: a scripted level lays the catalogue's first fixed sequence.
void CheckLevelTemplate(const std::string& path, Problems& out) {
    auto level = engine::Assets::LoadTemplate(path);
    if (!level) return;  // the file's own check says why
    std::string error;
    std::unique_ptr<engine::Entity> root = engine::BuildTemplate(*level, &error);
    auto* controller = root ? root->GetComponent<game::LevelController>() : nullptr;
    if (!controller || controller->GetLevelType() != game::LevelType::SegmentsGenerate) return;
    const auto& config = controller->GetLevelSegmentsConfig();
    if (!config || config->SegmentConstructors().empty() || config->SegmentConstructors().front().empty())
        out.push_back(path + ": /root: a scripted level (SegmentsGenerate) needs a segment sequence in "
                             "_levelSegmentsConfig");
}

// Every level pool must place at least one level, and only level templates.
void CheckLevelPools(Problems& out) {
    std::set<std::string> checked;
    for (const std::string& path : engine::Assets::List()) {
        if (!IsJson(path) || engine::Assets::TypeOf(path) != "LevelSettings") continue;
        auto pool = engine::Assets::Load<game::LevelSettings>(path);
        if (!pool) continue;  // the file's own check says why
        if (pool->levels.empty()) out.push_back(path + ": /levels: the level pool is empty: no level can be placed");
        for (std::size_t i = 0; i < pool->levels.size(); ++i) {
            const std::string& entry = pool->levels[i];
            const std::string where = path + ": /levels/" + std::to_string(i) + ": \"" + entry + "\"";
            if (!engine::Assets::Exists(entry)) out.push_back(where + ": file not found");
            else if (engine::Assets::TypeOf(entry) != "Template") out.push_back(where + ": not a template");
            else if (checked.insert(entry).second) CheckLevelTemplate(entry, out);
        }
    }
}

// Each file's own faults. A line saying that a file it uses cannot be loaded is left out when that
// file's faults are reported themselves; `consequences` counts the files left with nothing else.
void CheckEachFile(Problems& out, int& files, int& consequences) {
    std::map<std::string, std::vector<std::string>> lines;
    for (const std::string& path : engine::Assets::List()) {
        if (!IsJson(path)) continue;
        ++files;
        std::string problem = engine::Assets::Check(path);
        std::size_t start = 0;
        while (start < problem.size()) {
            std::size_t end = problem.find('\n', start);
            if (end == std::string::npos) end = problem.size();
            if (end > start) lines[path].push_back(problem.substr(start, end - start));
            start = end + 1;
        }
    }
    static const std::regex uses(R"re(cannot load (?:template )?"([^"]+)")re");
    for (const auto& [path, own] : lines) {
        bool reported = false;
        for (const std::string& line : own) {
            std::smatch m;
            if (std::regex_search(line, m, uses) && m[1] != path && lines.count(m[1])) continue;
            out.push_back(line);
            reported = true;
        }
        if (!reported) ++consequences;
    }
}
}  // namespace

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
    Problems problems;
    std::string error;
    if (!CheckAssetsFolder(assets, problems)) {
        std::fprintf(stderr, "%s\n", problems.front().c_str());
        return 1;
    }
    if (!engine::BootContent(world, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    int files = 0, consequences = 0;
    CheckBuildList(problems);
    engine::Log::SetEchoToStderr(false);  // a broken pool file logs as it loads; its own check reports it
    CheckLevelPools(problems);
    engine::Log::SetEchoToStderr(true);
    const std::size_t wholeContent = problems.size();
    CheckEachFile(problems, files, consequences);
    for (const std::string& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
    std::set<std::string> withErrors;
    for (std::size_t i = wholeContent; i < problems.size(); ++i) withErrors.insert(problems[i].substr(0, problems[i].find(": ")));
    std::printf("content check: %d files, %zu with errors", files, withErrors.size());
    if (consequences) std::printf(", %d more that fail only because a file they use does", consequences);
    if (wholeContent) std::printf(", %zu faults of the content as a whole", wholeContent);
    std::printf("\n");
    return problems.empty() ? 0 : 1;
}

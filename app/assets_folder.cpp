/*
 * Picks the folder at run time, accepting the installed one only when its build.json exists and
 * otherwise returning the compiled-in SNACK_ASSETS_DIR.
 */
#include "app/assets_folder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace app {

std::string AssetsFolder(const char* argv0) {
    namespace fs = std::filesystem;
    if (const char* env = std::getenv("SNACK_SPRINT_ASSETS"); env && *env) return env;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec && argv0) exe = fs::absolute(argv0, ec);
    if (!ec) {
        // /opt/x/bin/game gives /opt/x/share/snack-sprint/assets.
        fs::path installed = exe.parent_path().parent_path() / "share" / "snack-sprint" / "assets";
        if (fs::is_regular_file(installed / "build.json", ec)) return installed.string();
    }
    return SNACK_ASSETS_DIR;
}

}  // namespace app

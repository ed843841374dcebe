#include "engine/platform/data_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace engine::DataFolder {
namespace {
constexpr const char* kAppFolder = "snack-sprint";

std::string& Current() {
    static std::string path;
    return path;
}

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string HomeFromPasswordDatabase() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir)
        return "";
    return found->pw_dir;
}
}  // namespace

std::string Resolve(const std::string& overrideDir) {
    if (!overrideDir.empty()) return overrideDir;
    // A relative XDG_DATA_HOME is invalid by the XDG rules and must be ignored.
    std::string xdg = Env("XDG_DATA_HOME");
    if (!xdg.empty() && xdg.front() == '/') return xdg + "/" + kAppFolder;
    std::string home = Env("HOME");
    if (home.empty()) home = HomeFromPasswordDatabase();
    if (home.empty()) return "";
    return home + "/.local/share/" + kAppFolder;
}

bool Use(const std::string& dir, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (dir.empty()) return fail("no data folder (no home folder found; pass --data-dir)");
    std::error_code ec;
    std::filesystem::path path = std::filesystem::absolute(dir, ec);
    if (ec) return fail(dir + ": " + ec.message());
    path = path.lexically_normal();
    std::filesystem::create_directories(path, ec);
    if (ec) return fail(path.string() + ": " + ec.message());
    if (!std::filesystem::is_directory(path, ec)) return fail(path.string() + ": not a folder");
    if (access(path.c_str(), W_OK | X_OK) != 0) return fail(path.string() + ": not writable");
    std::string s = path.string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    Current() = s;
    return true;
}

const std::string& Path() { return Current(); }

std::string File(std::string_view name) { return Current() + "/" + std::string(name); }
}  // namespace engine::DataFolder

/*
 * Chooses, creates and locks one directory and builds file paths inside it. Resolve only computes
 * a candidate; Use creates and checks it, then stores it in the process-wide State that the other
 * functions read. Lock works on the stored path, so it has to follow a successful Use. No mutex
 * guards the State, so Use and Lock must not run while another thread reads the path.
 */
#include "engine/platform/data_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/platform/atomic_file.h"

namespace engine::DataFolder {
namespace {
constexpr const char* kAppFolder = "snack-sprint";

struct State {
    std::string path;
    bool writable = false;
    std::string lockedPath;
    int lockFd = -1;  // an open descriptor of the folder holding its lock; closed only by the process end
};
State& S() {
    static State s;
    return s;
}
std::string& Current() { return S().path; }

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string HomeFromPasswordDatabase() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when it has no limit to suggest; 16384 bytes are used then.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry gives return value 0 with `found` null, so both are checked.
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

// The State is assigned only after the last check, which is how a failure keeps the previous
// folder.
bool Use(const std::string& dir, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (dir.empty()) return fail("no data folder (no home folder found; pass --data-dir)");
    std::error_code ec;
    std::filesystem::path path = std::filesystem::absolute(dir, ec);
    if (ec) return fail(dir + ": " + ec.message());
    // Works on the text alone. From /srv, "saves/../data/" becomes "/srv/data/", and the loop
    // below cuts the final slash; a bare "/" is kept.
    path = path.lexically_normal();
    std::filesystem::create_directories(path, ec);
    if (ec) return fail(path.string() + ": " + ec.message());
    if (!std::filesystem::is_directory(path, ec)) return fail(path.string() + ": not a folder");
    // Reaching files inside a folder needs execute permission as well as read. Write permission is
    // not required, only recorded.
    if (access(path.c_str(), R_OK | X_OK) != 0) return fail(path.string() + ": cannot be read");
    std::string s = path.string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    Current() = s;
    S().writable = AtomicFile::FolderWritable(s);
    return true;
}

bool Writable() { return S().writable; }

bool Lock(std::string* error) {
    State& st = S();
    if (st.path.empty()) {
        if (error) *error = "no data folder in use";
        return false;
    }
    // A second open of the same folder would have a lock of its own that conflicts with the one
    // already held, even within this process, so a repeated call must stop here.
    if (st.lockFd >= 0 && st.lockedPath == st.path) return true;
    // flock on the folder itself: nothing to create (a read-only folder can be locked too), and the
    // lock goes with the process however it ends.
    int fd = ::open(st.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = st.path + ": " + std::strerror(errno);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved before close, which may overwrite errno.
        int e = errno;
        ::close(fd);
        if (error)
            *error = e == EWOULDBLOCK ? st.path + " is in use by another running game (one game per data folder)"
                                      : st.path + ": cannot be locked: " + std::strerror(e);
        return false;
    }
    // The former folder is released only once the new one is locked, so a failed attempt leaves
    // the old lock in place.
    if (st.lockFd >= 0) ::close(st.lockFd);
    st.lockFd = fd;
    st.lockedPath = st.path;
    // Must come after the lock: before it, a temporary file could belong to another process that
    // is still writing.
    AtomicFile::RemoveStaleTemps(st.path);
    return true;
}

const std::string& Path() { return Current(); }

std::string File(std::string_view name) { return Current() + "/" + std::string(name); }
}  // namespace engine::DataFolder

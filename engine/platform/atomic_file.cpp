/*
 * Replaces files whole, so that a reader of the path finds either the old content or the new, and
 * sets files aside under a ".corrupt-" name. Write and Append share Replace, which fills a temp
 * file next to the target, syncs it, renames it over the path and then syncs the folder. A failure
 * before the rename leaves the old file as it was. Errors travel through errno, so it is saved
 * wherever a cleanup call could change it.
 */
#include "engine/platform/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace engine::AtomicFile {
namespace {
// Must run before any other call can change errno. It returns false so that callers can report and
// fail in one statement; a null error is allowed.
bool Fail(std::string* error, const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // write may take fewer bytes than it was given, so the loop goes on with the rest.
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool Exists(const std::string& path) {
    struct stat st{};
    // lstat does not follow links, so a symbolic link whose target is gone still counts as taking
    // the name.
    return ::lstat(path.c_str(), &st) == 0;
}

constexpr std::string_view kTempMark = ".tmp-";

// "save.json" gives ".", "/save.json" gives "/" and "/data/save.json" gives "/data".
std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes a rename inside the folder durable. A folder that cannot be synced (some file systems
// refuse) changes nothing about the rename, which has already happened.
void SyncFolder(const std::string& path) {
    int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

// A fresh file of its own: "<path>.tmp-<pid>-<n>". Exclusive creation steps over anything already
// there (a stale temp of a reused pid, a folder of that name).
int CreateTemp(const std::string& path, std::string& temp) {
    // The counter keeps threads of this process apart, the pid keeps processes apart.
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = path + std::string(kTempMark) + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        // Only a taken name is worth another try; other errors go back at once with errno set.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Accepts a non-empty name, the mark, digits, one dash and digits. "save.json.tmp-812-3" passes;
// ".tmp-812-3" has nothing before the mark and "save.json.tmp-812-" nothing after the dash, so
// both fail.
bool IsTempName(std::string_view name) {
    size_t mark = name.rfind(kTempMark);
    if (mark == std::string_view::npos || mark == 0) return false;
    std::string_view rest = name.substr(mark + kTempMark.size());
    size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size()) return false;
    for (size_t i = 0; i < rest.size(); ++i)
        if (i != dash && !std::isdigit(static_cast<unsigned char>(rest[i]))) return false;
    return true;
}

// The stamp is in UTC and counts whole seconds. A second file set aside within the same second
// gets "-2" added, the next "-3".
std::string FreeAsideName(const std::string& path) {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    const std::string base = path + ".corrupt-" + stamp;
    std::string target = base;
    for (int n = 2; Exists(target); ++n) target = base + "-" + std::to_string(n);
    return target;
}

// Copies all of `from` to `to` at their current offsets, in the kernel where it can.
bool CopyAll(int from, int to) {
    char buffer[65536];
    bool kernel = true;
    for (;;) {
        ssize_t n;
        if (kernel) {
            // Null offsets make the kernel use and advance the descriptors' own positions, so the
            // read and write fallback can carry on wherever this stopped.
            n = ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                kernel = false;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return false;
            if (n == 0) return true;
            continue;
        }
        n = ::read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (!WriteAll(to, std::string_view(buffer, static_cast<size_t>(n)))) return false;
    }
}

// Writes `bytes` after what `prefix` (when not null) holds into a temp file of its own, then syncs
// it and renames it over `path`.
bool Replace(const std::string& path, const std::string* prefix, std::string_view bytes, std::string* error) {
    std::string temp;
    int fd = CreateTemp(path, temp);
    if (fd < 0) return Fail(error, temp);
    bool ok = true;
    if (prefix) {
        int from = ::open(prefix->c_str(), O_RDONLY | O_CLOEXEC);
        if (from >= 0) {
            ok = CopyAll(from, fd);
            int savedErrno = errno;
            ::close(from);
            // A missing prefix file counts as empty, so appending to a path that does not exist
            // yet creates it.
            errno = savedErrno;
        } else if (errno != ENOENT) {
            ok = false;
        }
    }
    if (ok) ok = WriteAll(fd, bytes);
    // The data must reach the disk before the rename, or a crash could leave the path naming a
    // file with incomplete content.
    if (ok) ok = ::fdatasync(fd) == 0;
    int savedErrno = errno;
    // The descriptor is closed on failure too, but a close error counts only if nothing failed
    // earlier, so the first cause is the one reported.
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    // The temp file lies in the target's folder, which keeps the rename within one file system,
    // where it replaces the old file in one step.
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        errno = savedErrno;
        return Fail(error, path);
    }
    SyncFolder(path);
    return true;
}
}  // namespace

bool Write(const std::string& path, std::string_view bytes, std::string* error) {
    return Replace(path, nullptr, bytes, error);
}

bool Append(const std::string& path, std::string_view bytes, std::string* error) {
    // The old content is copied into the new file first, so the cost grows with the file's size,
    // but a failed append leaves no partial tail.
    return Replace(path, &path, bytes, error);
}

ReadStatus Read(const std::string& path, std::string& out, std::string* error) {
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Missing is a result of its own and leaves the error text untouched.
        if (errno == ENOENT) return ReadStatus::Missing;
        Fail(error, path);
        return ReadStatus::Failed;
    }
    struct stat st{};
    // Opening a folder for reading succeeds, so the type is checked here. No call has failed,
    // hence the message without errno.
    if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (error) *error = path + ": not a regular file";
        return ReadStatus::Failed;
    }
    // The size is only a hint for the allocation; the loop reads until the end, even if the file
    // has grown.
    if (st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(error, path);
            ::close(fd);
            out.clear();
            return ReadStatus::Failed;
        }
        if (n == 0) break;
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return ReadStatus::Ok;
}

std::string MoveAside(const std::string& path, std::string* error) {
    const std::string target = FreeAsideName(path);
    if (::rename(path.c_str(), target.c_str()) != 0) {
        Fail(error, path);
        return "";
    }
    return target;
}

std::string CopyAside(const std::string& path, std::string* error) {
    const std::string target = FreeAsideName(path);
    // A hard link keeps the old content without copying it. Replace puts a new file at the path
    // instead of writing into the old one, so later writes do not reach the link.
    if (::link(path.c_str(), target.c_str()) == 0) return target;
    // These errors mean that a link cannot be made here, and a copy may still work. Others, such
    // as a missing source, end the attempt.
    if (errno != EPERM && errno != EMLINK && errno != ENOTSUP && errno != EXDEV) {
        Fail(error, target);
        return "";
    }
    // The file system has no hard links: a copy of the bytes.
    std::string bytes;
    if (Read(path, bytes, error) != ReadStatus::Ok) return "";
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        Fail(error, target);
        return "";
    }
    bool ok = WriteAll(fd, bytes) && ::fdatasync(fd) == 0;
    int savedErrno = errno;
    // close stands before "&& ok" so that it runs even when writing has failed.
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(target.c_str());
        errno = savedErrno;
        Fail(error, target);
        return "";
    }
    return target;
}

// Creating or renaming an entry in a folder takes both write and search permission.
bool FolderWritable(const std::string& dir) { return ::access(dir.c_str(), W_OK | X_OK) == 0; }

// Goes by name alone and does not look at the pid, so it belongs at a time when no write into the
// folder is under way.
void RemoveStaleTemps(const std::string& dir) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = ::readdir(d)) {
        if (!IsTempName(e->d_name)) continue;
        const std::string file = dir + "/" + e->d_name;
        struct stat st{};
        // Folders and symbolic links with a matching name are left alone, as CreateTemp makes only
        // regular files.
        if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(file.c_str());
    }
    ::closedir(d);
}
}  // namespace engine::AtomicFile

/*
 * Maps record names to files in one directory and reads, writes, removes or renames them.
 * Operations on a record first pass the name through Check, which logs a refusal, and only then
 * build the path. Contents go through AtomicFile, while existence and deletion ask the system
 * directly. The object holds nothing but the directory string, so results reflect the disk at the
 * time of the call.
 */
#include "engine/platform/file_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/quoted.h"

namespace engine {

bool FileStore::IsValidName(std::string_view name) {
    // At the limit, 200 bytes plus ".dat" and the 24 bytes of ".corrupt-YYYYMMDD-HHMMSS" make 228,
    // below the 255 Linux allows.
    if (name.empty() || name.size() > kMaxNameBytes || name.front() == '.') return false;
    if (name.find("..") != std::string_view::npos) return false;
    // Unsigned, so the bytes of UTF-8 letters (0x80 and up) pass; as signed values they would be
    // negative and count as control characters.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\') return false;
    return true;
}

std::string FileStore::PathOf(std::string_view name) const {
    return dir_ + "/" + std::string(name) + ".dat";
}

bool FileStore::Check(std::string_view name, const char* action) const {
    if (IsValidName(name)) return true;
    Log::Error(std::string("file store: cannot ") + action + " record " + Quoted(name) +
               ": not a valid record name");
    return false;
}

bool FileStore::Save(std::string_view name, std::string_view bytes) const {
    if (!Check(name, "save")) return false;
    // A read-only folder: the game said once at start-up that progress is not saved.
    std::error_code ec;
    // The quiet exit needs an existing directory. When it is missing, the code goes on to Write,
    // whose failure is logged.
    if (!AtomicFile::FolderWritable(dir_) && std::filesystem::is_directory(dir_, ec)) return false;
    std::string error;
    if (AtomicFile::Write(PathOf(name), bytes, &error)) return true;
    Log::Error("file store: could not save: " + error);
    return false;
}

std::optional<std::string> FileStore::Load(std::string_view name) const {
    if (!Check(name, "load")) return std::nullopt;
    std::string bytes, error;
    switch (AtomicFile::Read(PathOf(name), bytes, &error)) {
        case AtomicFile::ReadStatus::Ok: return bytes;
        case AtomicFile::ReadStatus::Missing: return std::nullopt;
        case AtomicFile::ReadStatus::Failed: break;
    }
    Log::Error("file store: could not load: " + error);
    return std::nullopt;
}

bool FileStore::Exists(std::string_view name) const {
    if (!Check(name, "look up")) return false;
    struct stat st{};
    // A directory or other special file under the record's name does not count as a record.
    return ::stat(PathOf(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FileStore::Delete(std::string_view name) const {
    if (!Check(name, "delete")) return false;
    std::string path = PathOf(name);
    // ENOENT counts as success, so deleting twice returns true both times.
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    Log::Error("file store: could not delete " + path + ": " + std::strerror(errno));
    return false;
}

std::string FileStore::MoveAside(std::string_view name) const {
    if (!Check(name, "move aside")) return "";
    std::string error;
    std::string aside = AtomicFile::MoveAside(PathOf(name), &error);
    if (aside.empty()) Log::Error("file store: could not move aside: " + error);
    return aside;
}

}  // namespace engine

#pragma once
// Save records as "<name>.dat" files in one folder, each written atomically (see AtomicFile).
// Names may come from content, so a name that could leave the folder or hide a file is refused with
// an error line: empty, "/" or "\", "..", a leading ".", control characters (NUL included), or
// longer than kMaxNameBytes. The format of a record is the caller's business, and so is deciding
// that one is corrupt (MoveAside keeps it for inspection).
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class FileStore {
public:
    static constexpr size_t kMaxNameBytes = 200;  // leaves room for ".dat.corrupt-..." in NAME_MAX

    explicit FileStore(std::string dir) : dir_(std::move(dir)) {}

    static bool IsValidName(std::string_view name);

    // False with an error line when the record could not be written; quietly false in a folder that
    // exists but is read-only.
    bool Save(std::string_view name, std::string_view bytes) const;
    // Nothing when the record does not exist, or when it cannot be read (error line).
    std::optional<std::string> Load(std::string_view name) const;
    bool Exists(std::string_view name) const;
    // Removing a record that does not exist succeeds.
    bool Delete(std::string_view name) const;
    // Renames the record aside; returns the new path, or "" (error line).
    std::string MoveAside(std::string_view name) const;

    // "<dir>/<name>.dat"; only meaningful for a valid name.
    std::string PathOf(std::string_view name) const;

private:
    bool Check(std::string_view name, const char* action) const;
    std::string dir_;
};

}  // namespace engine

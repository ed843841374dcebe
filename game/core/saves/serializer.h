#pragma once
// Save records as "<name>.dat" in the data folder, one record per file, as JSON of the record's
// reflected fields. Writes are atomic (a crash leaves the old or the new file whole). A file that
// cannot be decoded as the asked record is logged and moved aside, and the caller gets nothing, so
// it starts from a fresh record while the bad file is kept for inspection.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/content/fields.h"
#include "engine/content/json.h"

namespace game {

class Serializer {
public:
    template <engine::Reflectable T>
    static std::optional<T> Load(std::string_view name) {
        auto bytes = LoadBytes(name);
        if (!bytes) return std::nullopt;
        T record{};
        std::string error;
        if (!Decode(name, *bytes, [&record](const engine::Json& j, engine::ReadContext& ctx) {
                engine::ReadReflected(j, record, ctx);
            }, error)) {
            Discard(name, error);
            return std::nullopt;
        }
        return record;
    }

    // False (with an error line) when the record could not be written; the old file is then kept.
    template <engine::Reflectable T>
    static bool Save(std::string_view name, const T& record) {
        return SaveBytes(name, engine::WriteReflected(record).dump(2));
    }

    // Deleting a missing file succeeds; a failure is logged.
    static bool Delete(std::string_view name);
    static bool IsFileExist(std::string_view name);
    // "<data folder>/<name>.dat".
    static std::string PathOf(std::string_view name);

private:
    using Reader = std::function<void(const engine::Json&, engine::ReadContext&)>;
    static std::optional<std::string> LoadBytes(std::string_view name);
    static bool SaveBytes(std::string_view name, const std::string& bytes);
    static bool Decode(std::string_view name, const std::string& bytes, const Reader& read, std::string& error);
    static void Discard(std::string_view name, const std::string& error);
};

}  // namespace game

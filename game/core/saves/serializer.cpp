/*
 * Does the untyped half of loading and saving: the header's templates turn records into JSON and
 * back, while the functions here move bytes through a file store and report bad input. A load runs
 * LoadBytes, then Decode, and Discard only when decoding fails. The UTC time stamp of the building
 * record is also made here.
 */
#include "game/core/saves/serializer.h"

#include <chrono>
#include <ctime>

#include "engine/content/json.h"
#include "engine/content/json_text.h"
#include "engine/core/log.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/file_store.h"
#include "game/core/saves/save_records.h"

namespace game {

namespace {
engine::FileStore DataFiles() { return engine::FileStore(engine::DataFolder::Path()); }
}  // namespace

std::optional<std::string> Serializer::LoadBytes(std::string_view name) { return DataFiles().Load(name); }

bool Serializer::SaveBytes(std::string_view name, const std::string& bytes) { return DataFiles().Save(name, bytes); }

bool Serializer::Delete(std::string_view name) { return DataFiles().Delete(name); }

bool Serializer::IsFileExist(std::string_view name) { return DataFiles().Exists(name); }

std::string Serializer::PathOf(std::string_view name) { return DataFiles().PathOf(name); }

bool Serializer::Decode(std::string_view name, const std::string& bytes, const Reader& read, std::string& error) {
    engine::Json j;
    if (!engine::ParseJson(bytes, j, &error, /*allowComments=*/false)) return false;
    engine::ReadContext ctx(std::string(name) + ".dat");
    read(j, ctx);
    // The reader returns nothing and reports through the context, so the record may already be
    // partly filled; false makes Load drop it.
    if (ctx.Failed()) {
        error = ctx.ErrorText();
        while (!error.empty() && error.back() == '\n') error.pop_back();
        // Two errors on lines "a" and "b" come out as "a;b".
        for (char& c : error)
            if (c == '\n') c = ';';  // one log line
        return false;
    }
    return true;
}

void Serializer::Discard(std::string_view name, const std::string& error) {
    std::string path = PathOf(name);
    std::string aside = DataFiles().MoveAside(name);
    engine::Log::Error("save file " + path + " cannot be read (" + error + ")" +
                       (aside.empty() ? std::string() : "; kept as " + aside) + "; starting from a fresh record");
}

std::string BuildingSaveData::NowUtc() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    // The text takes 20 characters and a terminator for a four-digit year, so 32 is enough.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

}  // namespace game

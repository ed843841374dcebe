#pragma once
// The asset database over assets/: JSON files (comments allowed) addressed by their path relative
// to the assets folder ("settings/player.json"). Every file has a "type". Loaded files are cached.
#include <memory>
#include <string>
#include <vector>

#include "engine/content/fields.h"
#include "engine/content/record.h"
#include "engine/core/log.h"

namespace engine {

class Template;

namespace Assets {
void SetRoot(const std::string& dir);
const std::string& Root();
std::string FullPath(const std::string& assetPath);
bool Exists(const std::string& assetPath);
// Every file under the root, as asset paths, sorted.
std::vector<std::string> List(const std::string& folder = "");

// Parsed JSON (cached). On failure returns null and sets `error` ("path: what is wrong").
std::shared_ptr<const Json> LoadJson(const std::string& path, std::string* error = nullptr);
// The file's "type" member, or "" when it has none.
std::string TypeOf(const std::string& path, std::string* error = nullptr);

// Settings records (cached, shared). Errors are returned or logged; the result is then null.
std::shared_ptr<Record> LoadRecord(const std::string& path, std::string* error = nullptr);
template <class T>
std::shared_ptr<T> Load(const std::string& path) {
    std::string error;
    auto r = LoadRecord(path, &error);
    if (!r) {
        Log::Error(error);
        return nullptr;
    }
    auto t = std::dynamic_pointer_cast<T>(r);
    if (!t) Log::Error(path + ": not a record of the expected type");
    return t;
}

std::shared_ptr<const Template> LoadTemplate(const std::string& path, std::string* error = nullptr);

// Validates one file of any known type (what the content checker runs); "" when it is fine.
std::string Check(const std::string& path);

void ClearCache();
}  // namespace Assets

}  // namespace engine

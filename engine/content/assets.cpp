/*
 * Resolves asset paths under one root folder and turns the files into JSON documents, records and
 * templates. LoadJson is the common source: LoadRecord and LoadTemplate look in their own cache,
 * fetch the document through it, then build and store the object. Only successes are cached, so a
 * file that failed is read again on the next request. Building a record or template can load
 * further files, so these loaders may be re-entered, and a shared set of paths in progress stops
 * cycles.
 */
#include "engine/content/assets.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/content/json.h"
#include "engine/content/json_text.h"
#include "engine/content/registry.h"
#include "engine/content/template.h"
#include "engine/core/scene.h"

namespace engine::Assets {
namespace fs = std::filesystem;

namespace {
struct Cache {
    std::string root = SNACK_ASSETS_DIR;
    std::map<std::string, std::shared_ptr<const Json>> json;
    std::map<std::string, std::shared_ptr<Record>> records;
    std::map<std::string, std::shared_ptr<const Template>> templates;
    std::set<std::string> loading;  // guards against a file that refers to itself
};
// Never destroyed: freeing every loaded file at exit took a tenth of a short headless run.
Cache& C() {
    static Cache& c = *new Cache;
    return c;
}

// Decides by whole path components: "ui/../a.json" is refused, while "ui/a..b.json" passes. An
// empty path, a leading slash and a backslash anywhere are refused too.
bool SafePath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos) return false;
    for (auto& part : fs::path(path))
        if (part == "..") return false;
    return true;
}

// Marks a path as being loaded for the lifetime of the guard. `ok` is false when an outer call
// already holds the mark; the destructor then leaves it in place, since erasing it would end the
// outer call's protection early.
struct LoadingGuard {
    explicit LoadingGuard(const std::string& p) : path(p) { ok = C().loading.insert(p).second; }
    ~LoadingGuard() {
        if (ok) C().loading.erase(path);
    }
    std::string path;
    bool ok;
};
}  // namespace

void SetRoot(const std::string& dir) {
    // Cache keys are relative paths, so entries from the old root would otherwise be returned for
    // files of the new one.
    if (C().root != dir) ClearCache();
    C().root = dir;
}
const std::string& Root() { return C().root; }
std::string FullPath(const std::string& assetPath) { return (fs::path(C().root) / assetPath).string(); }

bool Exists(const std::string& assetPath) {
    std::error_code ec;
    return SafePath(assetPath) && fs::is_regular_file(FullPath(assetPath), ec);
}

std::vector<std::string> List(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    fs::path base = fs::path(C().root) / folder;
    if (!fs::is_directory(base, ec)) return out;
    for (auto it = fs::recursive_directory_iterator(base, ec); it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        // Made relative to the root rather than to `folder`, with forward slashes, so that a
        // result can be handed straight to the loaders.
        if (it->is_regular_file(ec)) out.push_back(fs::relative(it->path(), C().root, ec).generic_string());
    }
    // Directory iteration has no specified order; sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

std::shared_ptr<const Json> LoadJson(const std::string& path, std::string* error) {
    auto& cache = C().json;
    // A hit returns before `error` is touched, so callers must judge success by the returned
    // pointer and not by the text.
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    auto fail = [&](const std::string& what) -> std::shared_ptr<const Json> {
        if (error) *error = path + ": " + what;
        return nullptr;
    };
    if (!SafePath(path)) return fail("not a path inside the assets folder");
    std::ifstream in(FullPath(path), std::ios::binary);
    if (!in) return fail("file not found");
    std::stringstream ss;
    ss << in.rdbuf();
    Json doc;
    std::string parseError;
    if (!ParseJson(ss.str(), doc, &parseError)) return fail(parseError);
    // Callers go straight to find("type") on the result, which relies on the top level being an
    // object.
    if (!doc.is_object()) return fail("the file must hold a JSON object");
    auto shared = std::make_shared<const Json>(std::move(doc));
    cache[path] = shared;
    return shared;
}

// Returns "" both for a file that can't be loaded and for one without a string "type"; only the
// first sets `error`.
std::string TypeOf(const std::string& path, std::string* error) {
    auto doc = LoadJson(path, error);
    if (!doc) return "";
    auto it = doc->find("type");
    if (it == doc->end() || !it->is_string()) return "";
    return it->get<std::string>();
}

std::shared_ptr<Record> LoadRecord(const std::string& path, std::string* error) {
    if (auto it = C().records.find(path); it != C().records.end()) return it->second;
    std::string err;
    auto doc = LoadJson(path, &err);
    auto fail = [&](const std::string& what) -> std::shared_ptr<Record> {
        if (error) *error = what;
        return nullptr;
    };
    if (!doc) return fail(err);
    auto typeIt = doc->find("type");
    if (typeIt == doc->end() || !typeIt->is_string()) return fail(path + ": /type: every file needs a \"type\"");
    std::string type = typeIt->get<std::string>();
    const RecordType* rt = Registry::Get().FindRecord(type);
    if (!rt) return fail(path + ": /type: unknown record type \"" + type + "\"");
    // Must be in place before Reflect, whose fields may load other records. If a.json refers to
    // b.json and b.json back to a.json, the second request for a.json finds its path in the set
    // and fails instead of recursing forever.
    LoadingGuard guard(path);
    if (!guard.ok) return fail(path + ": refers to itself");
    auto record = rt->create();
    RecordAccess::SetPath(*record, path);
    ReadContext ctx(path);
    Fields f(ctx, *doc);
    record->Reflect(f);
    // "type" was read above and not by Reflect, so it has to be named here or it would be reported
    // as unknown.
    f.CheckUnknown({"type"});
    // Reading carries on past bad fields, so this text can hold several errors. The half-filled
    // record is dropped and never cached.
    if (ctx.Failed()) return fail(ctx.ErrorText());
    C().records[path] = record;
    return record;
}

std::shared_ptr<const Template> LoadTemplate(const std::string& path, std::string* error) {
    if (auto it = C().templates.find(path); it != C().templates.end()) return it->second;
    std::string err;
    auto doc = LoadJson(path, &err);
    if (!doc) {
        if (error) *error = err;
        return nullptr;
    }
    LoadingGuard guard(path);
    if (!guard.ok) {
        if (error) *error = path + ": the template contains itself";
        return nullptr;
    }
    auto t = Template::Create(path, *doc, error);
    if (t) C().templates[path] = t;
    return t;
}

std::string Check(const std::string& path) {
    if (fs::path(path).extension() != ".json") return "";
    std::string error;
    auto doc = LoadJson(path, &error);
    if (!doc) return error;
    std::string type = TypeOf(path);
    if (type.empty()) return path + ": /type: every file needs a \"type\"";
    if (type == "Template") return LoadTemplate(path, &error) ? "" : error;
    if (type == "Scene") {
        // A temporary scene, built only to learn whether the content is valid and destroyed on
        // return.
        auto scene = std::make_unique<Scene>(path, path, -1);
        return BuildSceneEntities(*scene, *doc, path, &error, false) ? "" : error;
    }
    if (type == "BuildSettings") {
        auto it = doc->find("scenes");
        if (it == doc->end() || !it->is_array()) return path + ": /scenes: expected an array of scene paths";
        for (std::size_t i = 0; i < it->size(); ++i) {
            const Json& s = (*it)[i];
            // Only the type of the listed file is looked at; the scene's own entities are not
            // validated from here.
            if (!s.is_string() || TypeOf(s.get<std::string>()) != "Scene")
                return path + ": /scenes/" + std::to_string(i) + ": not a scene file";
        }
        return "";
    }
    return LoadRecord(path, &error) ? "" : error;
}

// Drops the cache's references only. Objects still held by callers live on, but a later load of
// the same path makes a new, separate object.
void ClearCache() {
    C().json.clear();
    C().records.clear();
    C().templates.clear();
}

}  // namespace engine::Assets

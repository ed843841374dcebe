#include "engine/platform/preferences.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/background_writer.h"
#include "engine/platform/quoted.h"

namespace engine {
namespace {
using nlohmann::json;

// nlohmann refuses to write broken UTF-8; checking at Set keeps a bad text from failing every Save.
bool IsValidUtf8(std::string_view text) {
    try {
        (void)json(std::string(text)).dump();
        return true;
    } catch (const json::type_error&) {
        return false;
    }
}

json FloatToJson(float f) {
    if (std::isnan(f)) return json{{"float", "nan"}};
    if (std::isinf(f)) return json{{"float", f > 0 ? "inf" : "-inf"}};
    return json(static_cast<double>(f));
}

// Reads a preferences file member by member, keeping every member that is whole and usable. A value
// no type can hold costs only its key; a break in the JSON costs the members from the break on.
// A member counts only once the "," or "}" after it has been read, so a cut-off "12" never loads as
// "1". Walks the document as a stream of events: no nesting in the file can exhaust the stack.
class Salvage {
public:
    using Value = std::variant<int32_t, float, std::string>;
    struct Member {
        std::string key;
        std::optional<Value> value;  // nothing: the value is not usable
        std::string why;
    };

    explicit Salvage(const std::vector<std::string>& overflowKeys) : overflowKeys_(overflowKeys) {}

    std::vector<Member> members;  // usable or not, in file order
    std::string brokenAt;         // why reading stopped early ("" when the file was read to its end)
    // Where a number beyond a double ended the parse, and the member it belongs to.
    size_t overflowEnd = 0, overflowLength = 0;
    std::string overflowKey;

    bool null() { return Scalar(std::nullopt, "null is not an integer, float or text"); }
    bool boolean(bool) { return Scalar(std::nullopt, "true/false is not an integer, float or text"); }
    bool number_integer(int64_t i) {
        if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max())
            return Scalar(std::nullopt, "integer out of 32-bit range");
        return Scalar(Value(static_cast<int32_t>(i)), "");
    }
    bool number_unsigned(uint64_t u) {
        if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
            return Scalar(std::nullopt, "integer out of 32-bit range");
        return Scalar(Value(static_cast<int32_t>(u)), "");
    }
    bool number_float(double d, const std::string& text) {
        // Integers beyond 64 bits reach here as doubles; they are still integers out of range.
        if (text.find_first_of(".eE") == std::string::npos) return Scalar(std::nullopt, "integer out of 32-bit range");
        float f = static_cast<float>(d);
        if (!std::isfinite(f)) return Scalar(std::nullopt, "number out of float range");
        return Scalar(Value(f), "");
    }
    bool string(std::string& s) {
        if (depth_ == 2 && tag_.keys == 1 && !tag_.text) {
            tag_.text = s;
            return true;
        }
        return Scalar(Value(std::move(s)), "");
    }
    bool binary(json::binary_t&) { return Scalar(std::nullopt, "not an integer, float or text"); }

    bool start_object(size_t) { return Open(true); }
    bool start_array(size_t) { return Open(false); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool key(std::string& k) {
        if (depth_ == 1) {
            Commit();
            key_ = std::move(k);
        } else if (depth_ == 2) {
            tag_.ok = tag_.ok && ++tag_.keys == 1 && k == "float";
        }
        return true;
    }
    bool parse_error(size_t position, const std::string& token, const nlohmann::detail::exception& e) {
        if (e.id == 406) {  // number overflow
            overflowEnd = position;
            overflowLength = token.size();
            overflowKey = key_;
        }
        std::string what = e.what();
        brokenAt = what.substr(what.find(']') + 2);  // without "[json.exception.parse_error.101] "
        // Failing on the key means the "," after the pending member was read: that member is whole.
        if (depth_ == 1 && what.find("while parsing object key") != std::string::npos) Commit();
        return false;
    }

private:
    bool Scalar(std::optional<Value> value, const char* why) {
        if (depth_ == 0) {
            brokenAt = "not a JSON object";
            return false;
        }
        if (depth_ == 1) {
            pending_ = Member{key_, std::move(value), why};
            hasPending_ = true;
        } else {
            tag_.ok = false;
        }
        return true;
    }
    bool Open(bool object) {
        if (depth_ == 0 && (!object || done_)) {
            brokenAt = done_ ? "more after the object" : "not a JSON object";
            return false;
        }
        if (depth_ == 1) tag_ = Tag{object, 0, std::nullopt};
        else if (depth_ >= 2) tag_.ok = false;
        ++depth_;
        return true;
    }
    bool Close() {
        if (--depth_ == 1) {
            // The one compound value: {"float": "inf" | "-inf" | "nan"}.
            std::optional<Value> value;
            if (tag_.ok && tag_.keys == 1 && tag_.text) {
                if (*tag_.text == "nan") value = std::numeric_limits<float>::quiet_NaN();
                else if (*tag_.text == "inf") value = std::numeric_limits<float>::infinity();
                else if (*tag_.text == "-inf") value = -std::numeric_limits<float>::infinity();
            }
            pending_ = Member{key_, value, value ? "" : "not an integer, float or text"};
            hasPending_ = true;
        } else if (depth_ == 0) {
            Commit();
            done_ = true;
        }
        return true;
    }
    void Commit() {
        if (!hasPending_) return;
        if (!pending_.value && std::find(overflowKeys_.begin(), overflowKeys_.end(), pending_.key) != overflowKeys_.end())
            pending_.why = "number beyond any floating-point range";
        members.push_back(std::move(pending_));
        hasPending_ = false;
    }

    struct Tag {
        bool ok = false;
        int keys = 0;
        std::optional<std::string> text;
    };
    const std::vector<std::string>& overflowKeys_;
    int depth_ = 0;
    bool done_ = false;
    std::string key_;
    Member pending_;
    bool hasPending_ = false;
    Tag tag_;
};

// Reads `text` to the end or to its first break. Numbers beyond a double stop nlohmann's parser;
// each is replaced by null (so it costs only its key) and the text read again.
Salvage ReadAll(std::string text) {
    std::vector<std::string> overflowKeys;
    for (int pass = 0;; ++pass) {
        Salvage s(overflowKeys);
        json::sax_parse(text, &s, json::input_format_t::json, /*strict=*/true, /*ignore_comments=*/false);
        const size_t end = s.overflowEnd, length = s.overflowLength;
        if (length == 0 || pass >= 64 || end < length || end > text.size()) return s;
        overflowKeys.push_back(s.overflowKey);
        text.replace(end - length, length, "null");
    }
}
}  // namespace

Preferences& Preferences::Instance() {
    static Preferences instance;
    return instance;
}

bool Preferences::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

int32_t Preferences::GetInt(std::string_view key, int32_t defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const int32_t* v = std::get_if<int32_t>(&it->second);
    return v ? *v : defaultValue;
}

float Preferences::GetFloat(std::string_view key, float defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

std::string Preferences::GetString(std::string_view key, const std::string& defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : defaultValue;
}

Preferences::Type Preferences::TypeOf(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return Type::None;
    if (std::holds_alternative<int32_t>(it->second)) return Type::Int;
    if (std::holds_alternative<float>(it->second)) return Type::Float;
    return Type::String;
}

std::optional<int32_t> Preferences::TryGetInt(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    if (const int32_t* v = std::get_if<int32_t>(&it->second)) return *v;
    return std::nullopt;
}

std::optional<float> Preferences::TryGetFloat(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    if (const float* v = std::get_if<float>(&it->second)) return *v;
    return std::nullopt;
}

std::optional<std::string> Preferences::TryGetString(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
    return std::nullopt;
}

bool Preferences::Put(std::string_view key, Value value) {
    if (!IsValidUtf8(key)) {
        Log::Error("preferences: key " + Quoted(key) + " is not valid UTF-8; not stored");
        return false;
    }
    values_.insert_or_assign(std::string(key), std::move(value));
    dirty_ = true;
    return true;
}

void Preferences::SetInt(std::string_view key, int32_t value) { Put(key, value); }

void Preferences::SetFloat(std::string_view key, float value) { Put(key, value); }

void Preferences::SetString(std::string_view key, std::string_view value) {
    if (!IsValidUtf8(value)) {
        Log::Error("preferences: text for key " + Quoted(key) + " is not valid UTF-8; not stored");
        return;
    }
    Put(key, std::string(value));
}

void Preferences::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    dirty_ = true;
}

void Preferences::DeleteAll() {
    if (values_.empty()) return;
    values_.clear();
    dirty_ = true;
}

nlohmann::json Preferences::ToJson() const {
    json out = json::object();
    for (const auto& [key, value] : values_) {
        if (const int32_t* i = std::get_if<int32_t>(&value)) out[key] = *i;
        else if (const float* f = std::get_if<float>(&value)) out[key] = FloatToJson(*f);
        else out[key] = std::get<std::string>(value);
    }
    return out;
}

bool Preferences::Load(const std::string& dir) {
    values_.clear();
    dirty_ = false;
    path_ = dir + "/" + kFileName;
    BackgroundWriter::Instance().Wait(path_);  // read what was last saved there, not what it replaces
    writable_ = AtomicFile::FolderWritable(dir);

    std::string text, error;
    AtomicFile::ReadStatus status = AtomicFile::Read(path_, text, &error);
    if (status == AtomicFile::ReadStatus::Missing) return true;
    if (status == AtomicFile::ReadStatus::Failed) {
        // Nothing to read from it: move it out of the way so the next save can take its place.
        std::string moveError;
        std::string aside = AtomicFile::MoveAside(path_, &moveError);
        if (aside.empty())
            Log::Error("preferences: " + error + "; could not move it aside (" + moveError + "); starting from defaults");
        else
            Log::Error("preferences: " + error + "; kept as " + aside + ", starting from defaults");
        return false;
    }

    Salvage salvage = ReadAll(std::move(text));
    int lost = 0;
    for (Salvage::Member& m : salvage.members) {
        if (m.value) {
            values_.insert_or_assign(m.key, std::move(*m.value));
            continue;
        }
        values_.erase(m.key);  // a later bad duplicate wins over an earlier good one, as in JSON
        ++lost;
        Log::Warning("preferences: " + path_ + ": key " + Quoted(m.key) + ": " + m.why + "; using its default");
    }
    if (lost == 0 && salvage.brokenAt.empty()) return true;

    // Keep the original as it was, then put the good part in its place at once, so the next start
    // reads a clean file and sets nothing aside again.
    std::string what = salvage.brokenAt.empty()
                           ? std::to_string(lost) + (lost == 1 ? " unusable value" : " unusable values")
                           : salvage.brokenAt;
    std::string kept = values_.empty() ? "starting from defaults"
                                       : "kept " + std::to_string(values_.size()) +
                                             (values_.size() == 1 ? " good key" : " good keys");
    std::string copyError;
    std::string aside = AtomicFile::CopyAside(path_, &copyError);
    if (aside.empty()) {
        Log::Error("preferences: " + path_ + ": " + what + "; " + kept + "; could not keep a copy of the original (" +
                   copyError + ")");
        return false;
    }
    Log::Error("preferences: " + path_ + ": " + what + "; " + kept + "; the original is kept as " + aside);
    dirty_ = true;
    Save();
    return false;
}

bool Preferences::Submit() {
    if (!writable_) return false;  // a read-only folder: said once at start-up, not at every change
    if (path_.empty()) {
        Log::Error("preferences: no folder loaded; nothing saved");
        return false;
    }
    if (dirty_) BackgroundWriter::Instance().Submit(path_, ToJson().dump(1, '\t') + "\n", "preferences: could not save");
    dirty_ = false;
    return true;
}

bool Preferences::Save() {
    if (!dirty_ && path_.empty()) return true;
    if (!dirty_) BackgroundWriter::Instance().Retry(path_);  // a background write that failed
    else if (!Submit()) return false;
    if (BackgroundWriter::Instance().Wait(path_)) return true;
    dirty_ = true;  // the writer said why; the values wait for the next try
    return false;
}

void Preferences::SaveInBackground() {
    if (dirty_) Submit();
}

}  // namespace engine

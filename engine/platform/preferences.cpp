#include "engine/platform/preferences.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/platform/atomic_file.h"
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

bool FloatFromTagged(const json& j, float* out) {
    if (!j.is_object() || j.size() != 1 || !j.contains("float") || !j["float"].is_string())
        return false;
    const std::string& s = j["float"].get_ref<const std::string&>();
    if (s == "nan") *out = std::numeric_limits<float>::quiet_NaN();
    else if (s == "inf") *out = std::numeric_limits<float>::infinity();
    else if (s == "-inf") *out = -std::numeric_limits<float>::infinity();
    else return false;
    return true;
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

bool Preferences::FromJson(const json& object, std::string* error) {
    if (!object.is_object()) {
        *error = "not a JSON object";
        return false;
    }
    for (const auto& [key, j] : object.items()) {
        float tagged = 0;
        if (j.is_number_unsigned()) {
            uint64_t u = j.get<uint64_t>();
            if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
                *error = "key " + Quoted(key) + ": integer out of 32-bit range";
                return false;
            }
            values_[key] = static_cast<int32_t>(u);
        } else if (j.is_number_integer()) {
            int64_t i = j.get<int64_t>();
            if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max()) {
                *error = "key " + Quoted(key) + ": integer out of 32-bit range";
                return false;
            }
            values_[key] = static_cast<int32_t>(i);
        } else if (j.is_number_float()) {
            float f = static_cast<float>(j.get<double>());
            if (!std::isfinite(f)) {
                *error = "key " + Quoted(key) + ": number out of float range";
                return false;
            }
            values_[key] = f;
        } else if (j.is_string()) {
            values_[key] = j.get<std::string>();
        } else if (FloatFromTagged(j, &tagged)) {
            values_[key] = tagged;
        } else {
            *error = "key " + Quoted(key) + ": not an integer, float or text";
            return false;
        }
    }
    return true;
}

bool Preferences::Load(const std::string& dir) {
    values_.clear();
    dirty_ = false;
    path_ = dir + "/" + kFileName;

    std::string text, error;
    AtomicFile::ReadStatus status = AtomicFile::Read(path_, text, &error);
    if (status == AtomicFile::ReadStatus::Missing) return true;
    if (status == AtomicFile::ReadStatus::Ok) {
        try {
            if (FromJson(json::parse(text), &error)) return true;
            error = path_ + ": " + error;
        } catch (const json::parse_error& e) {
            error = path_ + ": " + e.what();
        }
    }
    values_.clear();
    std::string moveError;
    std::string aside = AtomicFile::MoveAside(path_, &moveError);
    if (aside.empty())
        Log::Error("preferences: " + error + "; could not move it aside (" + moveError +
                   "); starting from defaults");
    else
        Log::Error("preferences: " + error + "; kept as " + aside + ", starting from defaults");
    return false;
}

bool Preferences::Save() {
    if (!dirty_) return true;
    if (path_.empty()) {
        Log::Error("preferences: no folder loaded; nothing saved");
        return false;
    }
    std::string error;
    if (!AtomicFile::Write(path_, ToJson().dump(1, '\t') + "\n", &error)) {
        Log::Error("preferences: could not save: " + error);
        return false;
    }
    dirty_ = false;
    return true;
}

}  // namespace engine

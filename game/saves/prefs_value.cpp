#include "game/saves/prefs_value.h"

#include <climits>
#include <cmath>
#include <optional>

#include "engine/core/log.h"
#include "engine/platform/preferences.h"

namespace game {

namespace {

int batchDepth = 0;

engine::Preferences& Store() { return engine::Preferences::Instance(); }

void SaveNow() {
    if (batchDepth == 0) Store().SaveInBackground();
}

void WarnWrongType(const std::string& key, const char* expected) {
    engine::Log::Warning("preference \"" + key + "\" does not hold " + expected + "; using the default");
}

// The stored value when the key holds the type asked for; a key of another type is warned about
// and reads as absent.
template <class T>
std::optional<T> Stored(const std::string& key, std::optional<T> value, const char* expected) {
    if (!value && Store().HasKey(key)) WarnWrongType(key, expected);
    return value;
}

std::optional<int32_t> StoredInt(const std::string& key) { return Stored(key, Store().TryGetInt(key), "an integer"); }

std::optional<float> StoredFloat(const std::string& key) {
    std::optional<float> v = Stored(key, Store().TryGetFloat(key), "a float");
    if (v && !std::isfinite(*v)) {
        WarnWrongType(key, "a finite float");
        return std::nullopt;
    }
    return v;
}

std::optional<std::string> StoredString(const std::string& key) {
    return Stored(key, Store().TryGetString(key), "a text");
}

}  // namespace

namespace prefs_detail {
BatchSave::BatchSave() { ++batchDepth; }
BatchSave::~BatchSave() {
    if (--batchDepth == 0) Store().SaveInBackground();
}
}  // namespace prefs_detail

// ---- PrefsInt ----

PrefsInt::PrefsInt(std::string key) : _key(std::move(key)) { SetValue(StoredInt(_key).value_or(0)); }

PrefsInt::PrefsInt(std::string key, int32_t defaultValue) : _key(std::move(key)) {
    SetValue(StoredInt(_key).value_or(defaultValue));
}

void PrefsInt::SetValue(int32_t value) {
    if (value == _valueCached) return;
    _valueCached = value;
    Store().SetInt(_key, value);
    SaveNow();
    OnChanged.Raise(value);
}

void PrefsInt::Add(int32_t delta) {
    // Saturate rather than wrap: a coin balance must never flip sign.
    int64_t sum = int64_t(_valueCached) + delta;
    if (sum > INT32_MAX) sum = INT32_MAX;
    if (sum < INT32_MIN) sum = INT32_MIN;
    SetValue(int32_t(sum));
}

// ---- PrefsFloat ----

PrefsFloat::PrefsFloat(std::string key) : _key(std::move(key)) { SetValue(StoredFloat(_key).value_or(0.0f)); }

PrefsFloat::PrefsFloat(std::string key, float defaultValue) : _key(std::move(key)) {
    SetValue(StoredFloat(_key).value_or(defaultValue));
}

void PrefsFloat::SetValue(float value) {
    if (!std::isfinite(value)) {
        engine::Log::Warning("preference \"" + _key + "\": refused a non-finite value");
        return;
    }
    if (value == _valueCached) return;
    _valueCached = value;
    Store().SetFloat(_key, value);
    SaveNow();
    OnChanged.Raise(value);
}

void PrefsFloat::Add(float delta) { SetValue(_valueCached + delta); }

// ---- PrefsString ----

PrefsString::PrefsString(std::string key) : _key(std::move(key)) { SetValue(StoredString(_key).value_or("")); }

PrefsString::PrefsString(std::string key, const std::string& defaultValue) : _key(std::move(key)) {
    if (auto stored = StoredString(_key)) {
        SetValue(*stored);
        return;
    }
    SetValue(defaultValue);
    // An empty default is equal to the empty cache, so the write above stored nothing.
    Store().SetString(_key, defaultValue);
    SaveNow();
}

void PrefsString::SetValue(const std::string& value) {
    if (value == _valueCached) return;
    Store().SetString(_key, value);
    // The store refuses text that is not UTF-8 (with an error line); keep the old value then, so
    // the cache never announces what is not stored.
    if (Store().TryGetString(_key) != value) return;
    _valueCached = value;
    SaveNow();
    const std::string raised = _valueCached;  // a listener may write again while others still run
    OnChanged.Raise(raised);
}

}  // namespace game

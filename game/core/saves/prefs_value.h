#pragma once
// Persisted values: each caches its value, writes it through to the preferences store and
// announces changes. A write of the cached value does nothing; any other write is stored and saved
// to disk at once, and only then raised, so listeners always see a value that is already on disk.
#include <cstdint>
#include <string>

#include "engine/core/event.h"

namespace game {

class PrefsInt {
public:
    explicit PrefsInt(std::string key);               // stored value, 0 when absent
    PrefsInt(std::string key, int32_t defaultValue);  // stored value, else the default

    PrefsInt(const PrefsInt&) = delete;
    PrefsInt& operator=(const PrefsInt&) = delete;

    int32_t Value() const { return _valueCached; }
    void SetValue(int32_t value);
    void Add(int32_t delta);
    const std::string& Key() const { return _key; }

    engine::Event<int32_t> OnChanged;

private:
    std::string _key;
    int32_t _valueCached = 0;
};

class PrefsFloat {
public:
    explicit PrefsFloat(std::string key);
    PrefsFloat(std::string key, float defaultValue);

    PrefsFloat(const PrefsFloat&) = delete;
    PrefsFloat& operator=(const PrefsFloat&) = delete;

    float Value() const { return _valueCached; }
    // A non-finite value is refused with a warning: it would poison every later sum and compare.
    void SetValue(float value);
    void Add(float delta);
    const std::string& Key() const { return _key; }

    engine::Event<float> OnChanged;

private:
    std::string _key;
    float _valueCached = 0;
};

class PrefsString {
public:
    explicit PrefsString(std::string key);
    // A missing key is created with the default at once, so it exists from the first launch on.
    PrefsString(std::string key, const std::string& defaultValue);

    PrefsString(const PrefsString&) = delete;
    PrefsString& operator=(const PrefsString&) = delete;

    const std::string& Value() const { return _valueCached; }
    void SetValue(const std::string& value);
    const std::string& Key() const { return _key; }

    engine::Event<const std::string&> OnChanged;

private:
    std::string _key;
    std::string _valueCached;
};

namespace prefs_detail {
// While held, writes of persisted values are stored but their disk save is left to the one
// Save() the guard makes when it ends; used while the registry builds all values at once, and for
// writes that must land together (a purchase: its price and what it bought).
class BatchSave {
public:
    BatchSave();
    ~BatchSave();
    BatchSave(const BatchSave&) = delete;
    BatchSave& operator=(const BatchSave&) = delete;
};
}  // namespace prefs_detail

}  // namespace game

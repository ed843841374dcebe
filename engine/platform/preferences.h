#pragma once
// The persistent key-value store: text keys holding a 32-bit integer, a 32-bit float or a text,
// saved as one JSON object ("prefs.json" in the data folder) with an atomic replace.
//
// A key holds one type at a time: a Set of another type replaces the value and its type, and a Get
// of the wrong type returns the caller's default (as if the key were absent for that type; HasKey
// still says true). Main thread only.
//
// File and --state-out form (ToJson): integers as JSON integers, floats as JSON reals (written at
// double precision, so every finite float reads back bit for bit, -0 included), texts as strings.
// Infinities and NaN, which JSON has no numbers for, are written as {"float": "inf" | "-inf" |
// "nan"}.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class Preferences {
public:
    static constexpr const char* kFileName = "prefs.json";

    // The store the game uses; Load it from the data folder at start-up.
    static Preferences& Instance();

    Preferences() = default;
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    bool HasKey(std::string_view key) const;
    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0) const;
    std::string GetString(std::string_view key, const std::string& defaultValue = "") const;

    // Typed reads that tell a missing key from one holding another type: the value when the key
    // holds that type, else nothing.
    //
    //   if (auto coins = prefs.TryGetInt("SoftCurrency")) balance = *coins;
    //   else if (prefs.HasKey("SoftCurrency")) Log::Warning("SoftCurrency is not an integer");
    //   if (prefs.TypeOf("SoftCurrency") == Preferences::Type::Int) ...
    enum class Type { None, Int, Float, String };
    Type TypeOf(std::string_view key) const;
    std::optional<int32_t> TryGetInt(std::string_view key) const;
    std::optional<float> TryGetFloat(std::string_view key) const;
    std::optional<std::string> TryGetString(std::string_view key) const;

    // Keys and texts must be valid UTF-8 (the file is JSON); anything else is refused with an error
    // line and the store is left as it was.
    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Clears the store and reads "<dir>/prefs.json"; later Saves go there. A missing file gives an
    // empty store. A damaged file costs only what is damaged: every whole, usable member is kept, a
    // value no type can hold (null, true, an array, an integer beyond 32 bits, a number beyond a
    // float) costs its key (a warning names it), and a break in the JSON costs the members from the
    // break on. The original is then kept aside (see AtomicFile::CopyAside), the good part written
    // in its place at once, and an error line names both; returns false. A file that cannot be read
    // at all is renamed aside and the store starts empty.
    bool Load(const std::string& dir);

    // Writes the whole store atomically when anything changed since the last Load or Save, and
    // waits until it is on disk. Returns false (with an error line) when it could not; the values
    // stay in memory for a later try. In a folder that was read-only at Load it returns false
    // quietly (the caller says so once).
    bool Save();
    // The same write without the wait: the content goes to the BackgroundWriter, which makes it
    // durable off this thread (changes made before it writes share one write). What a change
    // during play calls; a failure is logged there and the next save or Flush tries again.
    void SaveInBackground();

    // Every key with its value, keys sorted, in the file's form.
    nlohmann::json ToJson() const;

    const std::string& FilePath() const { return path_; }

private:
    using Value = std::variant<int32_t, float, std::string>;
    bool Put(std::string_view key, Value value);
    bool Submit();  // hands a changed store to the writer; false where nothing can be saved

    std::map<std::string, Value, std::less<>> values_;
    std::string path_;
    bool dirty_ = false;
    bool writable_ = true;
};

}  // namespace engine

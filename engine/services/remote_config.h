#pragma once
// The remote configuration: texts by key from a JSON document,
//   {"boss_period": "period_4", "rate_us_lvl": 5, ...}
// (numbers and true/false count as their text), fetched once at the start from a file or an
// http(s) address with a time limit. The values of the last good document are kept in
// remote_config.json in the data folder and answer until the next one comes, on later starts too.
// A bad document or a failed fetch keeps them and logs one warning. Main thread only.
#include <map>
#include <string>
#include <vector>

#include "engine/content/record.h"
#include "engine/core/event.h"
#include "engine/platform/web_request.h"

namespace engine {

class RemoteConfigSettings : public Record {
public:
    static constexpr const char* Path = "settings/remote_config.json";
    void Reflect(Fields& f) override;  // "source", "timeoutSeconds"
    // A file (relative to the assets folder, or absolute) or an http(s) address; empty: none.
    // --remote-config replaces it (a file there is relative to the working folder).
    std::string source;
    float timeoutSeconds = 5;
};

class RemoteConfigSource {
public:
    static constexpr std::size_t kMaxDocumentBytes = 1 << 20;

    // `cachePath`: where the last good values are kept. `source`: a file path or an http(s) address.
    RemoteConfigSource(std::string cachePath, std::string source, float timeoutSeconds);

    // Starts fetching the document; the answer comes on a later frame. Without a source nothing
    // happens.
    void Fetch();
    bool Fetching() const { return fetching_; }
    // Values are there: kept from an earlier start or delivered in this one.
    bool Ready() const { return ready_; }
    // The text of `key`, or `fallback` when the configuration has none.
    std::string Get(const std::string& key, const std::string& fallback) const;
    const std::map<std::string, std::string>& Values() const { return values_; }
    // Keys the last delivery added, changed or removed.
    const std::vector<std::string>& LastChanges() const { return changes_; }
    const std::string& Source() const { return source_; }

    // A document was delivered: the first of this start, or one that changed the values. The same
    // document again raises nothing.
    Event<> onUpdated;

    // Parses a document into `out`; false with the reason otherwise.
    static bool Parse(const std::string& text, std::map<std::string, std::string>& out, std::string* error);

private:
    void Deliver(const std::string& text);
    void Failed(const std::string& why);

    const std::string cachePath_, source_;
    const float timeoutSeconds_;
    std::map<std::string, std::string> values_;
    std::vector<std::string> changes_;
    bool ready_ = false, fetching_ = false, delivered_ = false;
    WebRequest request_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // for a file answer posted to a later frame
};

}  // namespace engine

/*
 * Holds a map of configuration texts, filled from a cache file at construction and replaced as a
 * whole by a fetched document. Fetch takes a web or a disk path, and both report to Deliver or
 * Failed, which clear the fetching flag so that another Fetch can start. Deliver puts the text
 * through the same Parse as the cache, records which keys differ, rewrites the cache when some do,
 * and then tells listeners.
 */
#include "engine/services/remote_config.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <nlohmann/json.hpp>

#include "engine/content/fields.h"
#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/quoted.h"
#include "engine/platform/web_url.h"

namespace engine {

ENGINE_REGISTER_RECORD(RemoteConfigSettings);

void RemoteConfigSettings::Reflect(Fields& f) {
    f("source", source)("timeoutSeconds", timeoutSeconds);
    // Written as a negated range so that NaN, which fails both comparisons, is reported too.
    if (f.Reading() && f.Context() && !(timeoutSeconds > 0 && timeoutSeconds <= 3600))
        f.Context()->Error("timeoutSeconds must be more than 0 and at most 3600");
}

bool RemoteConfigSource::Parse(const std::string& text, std::map<std::string, std::string>& out, std::string* error) {
    // With exceptions turned off, a syntax error gives a discarded value instead of throwing.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        *error = "not JSON";
        return false;
    }
    if (!j.is_object()) {
        *error = "not an object of keys and values";
        return false;
    }
    // Collected apart from `out`, so one unsupported value, such as null or an array, rejects the
    // document and leaves `out` as it was.
    std::map<std::string, std::string> values;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const auto& v = it.value();
        if (v.is_string()) {
            values[it.key()] = v.get<std::string>();
        } else if (v.is_boolean()) {
            values[it.key()] = v.get<bool>() ? "true" : "false";
        } else if (v.is_number_integer()) {
            values[it.key()] = v.dump();
        } else if (v.is_number_float()) {
            // The shortest text that reads back as the same double: 0.50 becomes 0.5 and 5.0
            // becomes 5. It always fits in 32 characters.
            char buf[32];
            auto end = std::to_chars(buf, buf + sizeof buf, v.get<double>()).ptr;
            values[it.key()] = std::string(buf, end);
        } else {
            *error = "the value of " + Quoted(it.key()) + " is " + std::string(v.type_name()) +
                     "; only texts, numbers and true/false";
            return false;
        }
    }
    out = std::move(values);
    return true;
}

RemoteConfigSource::RemoteConfigSource(std::string cachePath, std::string source, float timeoutSeconds)
    : cachePath_(std::move(cachePath)), source_(std::move(source)), timeoutSeconds_(timeoutSeconds) {
    std::string bytes, error;
    // A missing cache file passes without a warning, as nothing has been kept before the first
    // delivery.
    auto status = AtomicFile::Read(cachePath_, bytes, &error);
    if (status == AtomicFile::ReadStatus::Ok) {
        if (Parse(bytes, values_, &error)) {
            ready_ = true;
        } else {
            std::string aside = AtomicFile::MoveAside(cachePath_, &error);
            Log::Warning("remote config: the kept values in " + cachePath_ + " are unreadable; kept as " + aside);
        }
    } else if (status == AtomicFile::ReadStatus::Failed) {
        Log::Warning("remote config: cannot read " + error);
    }
}

std::string RemoteConfigSource::Get(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

void RemoteConfigSource::Fetch() {
    if (source_.empty() || fetching_) return;
    fetching_ = true;
    if (IsWebUrl(source_)) {
        // At least one millisecond: 0.0004 seconds gives 0.4, which the cast cuts to 0 and max
        // raises to 1.
        auto limit = std::chrono::milliseconds(std::max(1L, long(std::clamp(timeoutSeconds_, 0.0f, 3600.0f) * 1000)));
        request_.GetBody(source_, limit, kMaxDocumentBytes, [this](const WebResult& r) {
            if (r.ok)
                Deliver(r.body);
            else
                Failed(r.error);
        });
        return;
    }
    std::string bytes, error;
    auto status = AtomicFile::Read(source_, bytes, &error);
    std::string why = status == AtomicFile::ReadStatus::Missing ? "no such file"
                      : status == AtomicFile::ReadStatus::Failed ? error
                      : bytes.size() > kMaxDocumentBytes       ? "larger than 1 MiB"
                                                               : "";
    // Like an answer from the network, a file's comes on a later frame.
    MainThread::Post([alive = std::weak_ptr<bool>(alive_), this, bytes = std::move(bytes), why] {
        // The posted call can outlive this object. Its destruction frees alive_, so the lock fails
        // and no member is touched.
        if (!alive.lock()) return;
        if (why.empty())
            Deliver(bytes);
        else
            Failed(why);
    });
}

void RemoteConfigSource::Failed(const std::string& why) {
    fetching_ = false;
    Log::Warning("remote config: " + Quoted(source_) + ": " + why + "; the stored values stay");
}

void RemoteConfigSource::Deliver(const std::string& text) {
    // Cleared before onUpdated is raised, so a listener may call Fetch again.
    fetching_ = false;
    std::map<std::string, std::string> values;
    std::string error;
    if (!Parse(text, values, &error)) {
        Failed(error);
        return;
    }
    // The first pass finds new and changed keys, the second removed ones. Going from a=1, b=2 to
    // b=3, c=4 gives b and c, then a, sorted to a, b, c.
    changes_.clear();
    for (auto& [k, v] : values)
        if (auto it = values_.find(k); it == values_.end() || it->second != v) changes_.push_back(k);
    for (auto& [k, v] : values_)
        if (!values.count(k)) changes_.push_back(k);
    std::sort(changes_.begin(), changes_.end());
    const bool first = !delivered_;
    delivered_ = ready_ = true;
    if (!changes_.empty()) {
        values_ = std::move(values);
        // Values are written as JSON strings, so a number delivered as 5 is read back as the same
        // text "5" on the next start.
        nlohmann::json j(values_);
        if (!AtomicFile::Write(cachePath_, j.dump(2) + "\n", &error))
            Log::Warning("remote config: cannot keep the values: " + error);
    }
    if (first || !changes_.empty()) onUpdated.Raise();
}

}  // namespace engine

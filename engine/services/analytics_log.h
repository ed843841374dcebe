#pragma once
// Where the analytics stand-ins put their events: one file per SDK, analytics/<sdk>.jsonl in the
// data folder, one JSON object a line:
//   {"name": "level_start", "params": {"level_number": 3}, "time": "2025-05-01T12:00:00.000Z",
//    "session": 4, "seq": 17}
// ("category" is added where an SDK sorts its events: "design", "ad", "impression", "sdk").
// "session" counts the game's starts on this installation and "seq" the SDK's events in it, so the
// pair names an event uniquely (a collector can drop a batch it got twice).
//
// Lines are written by one writer thread, a few at a time, each write replacing the file whole
// (AtomicFile::Append): a process killed at any instant leaves only whole lines. Lines logged in
// the last moment before a kill (at most batchDelay) are lost with it.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/services/sdk_worker.h"

namespace engine {

// Parameters in the order given (the order is part of some events).
using AnalyticsParams = nlohmann::ordered_json;

// The installation's identity and its start count, kept in analytics/install.json.
class AnalyticsInstall {
public:
    // Reads (or creates) the file in `folder` and counts this start. A bad file is kept aside and
    // a new installation begins.
    explicit AnalyticsInstall(const std::string& folder);
    const std::string& Id() const { return id_; }
    long long Session() const { return session_; }
    // Values other SDK stand-ins keep per installation (the attribution's device id, the
    // tracking answer); "" when unset. Set writes the file at once.
    std::string Get(const std::string& key) const;
    void Set(const std::string& key, const std::string& value);

private:
    void Save();
    std::string path_, id_;
    long long session_ = 0;
    std::map<std::string, std::string> values_;
};

// The thread that writes the logs.
class AnalyticsWriter {
public:
    explicit AnalyticsWriter(double batchDelaySeconds = 0.1);
    ~AnalyticsWriter();  // writes what is left
    // Any thread. `lines` are whole lines, each ending in a line break.
    void Append(const std::string& path, const std::string& lines);
    // Returns once everything appended before the call is in its file (not from the writer thread).
    void Flush();
    // Appends so far, and of those the ones in their files: a caller that must not wait for the
    // disk notes Appended() and looks for Written() to reach it.
    std::uint64_t Appended();
    std::uint64_t Written() const { return written_; }

private:
    void WritePending();
    const double batchDelay_;
    std::mutex mutex_;
    std::map<std::string, std::string> pending_;
    std::uint64_t appended_ = 0;
    std::atomic<std::uint64_t> written_{0};
    bool scheduled_ = false, failing_ = false;
    SdkWorker worker_;  // last: stops before the rest goes
};

// One SDK's log.
class AnalyticsLog {
public:
    AnalyticsLog(std::string sdk, std::string folder, const AnalyticsInstall& install, AnalyticsWriter& writer);
    // Any thread. `params` must be an object or null (no parameters).
    void Append(const std::string& name, const AnalyticsParams& params, const std::string& category = "");
    const std::string& Sdk() const { return sdk_; }
    const std::string& Path() const { return path_; }

private:
    const std::string sdk_, path_;
    const AnalyticsInstall& install_;
    AnalyticsWriter& writer_;
    std::mutex mutex_;
    long long seq_ = 0;
};

// The time now as "YYYY-MM-DDTHH:MM:SS.mmmZ" (UTC).
std::string AnalyticsTimeNow();

}  // namespace engine

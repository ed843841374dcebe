/*
 * Turns SDK events into JSON lines and brings them to disk. AnalyticsLog stamps each event with
 * the session and its own sequence number and hands the line to AnalyticsWriter, which gathers
 * lines by path and writes them on its worker, keeping those that fail for another try.
 * AnalyticsInstall counts the start in its constructor and supplies the session, so it must exist
 * before the logs that refer to it.
 */
#include "engine/services/analytics_log.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <future>
#include <random>

#include "engine/core/log.h"
#include "engine/platform/atomic_file.h"

namespace engine {

std::string AnalyticsTimeNow() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40];
    std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    // strftime has no fraction of a second, so the milliseconds are added after the n characters
    // it wrote.
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::snprintf(text + n, sizeof text - n, ".%03dZ", int(ms));
    return text;
}

// ---- installation -----------------------------------------------------------------------------

namespace {
// Gives two digits a byte, high half first: 0xaf becomes "af", and 16 bytes make 32 characters.
std::string RandomHex(int bytes) {
    std::random_device device;
    std::string out;
    const char* digits = "0123456789abcdef";
    for (int i = 0; i < bytes; ++i) {
        unsigned v = device() & 0xff;
        out += digits[v >> 4];
        out += digits[v & 15];
    }
    return out;
}
}  // namespace

AnalyticsInstall::AnalyticsInstall(const std::string& folder) : path_(folder + "/install.json") {
    std::string bytes, error;
    auto status = AtomicFile::Read(path_, bytes, &error);
    if (status == AtomicFile::ReadStatus::Ok) {
        // With exceptions off, broken JSON gives a discarded value, which is not an object and so
        // takes the same path as a record of the wrong shape. Each type is tested before its get,
        // which would throw on a mismatch.
        nlohmann::json j = nlohmann::json::parse(bytes, nullptr, false);
        bool good = j.is_object() && j.contains("install") && j["install"].is_string() && j.contains("sessions") &&
                    j["sessions"].is_number_integer() && j["sessions"].get<long long>() >= 0;
        if (good) {
            id_ = j["install"].get<std::string>();
            session_ = j["sessions"].get<long long>();
            if (auto v = j.find("values"); v != j.end() && v->is_object())
                for (auto it = v->begin(); it != v->end(); ++it)
                    if (it->is_string()) values_[it.key()] = it->get<std::string>();
        } else {
            // The bad file has to move before Save below writes to the same path.
            std::string aside = AtomicFile::MoveAside(path_, &error);
            Log::Warning(path_ + " is not an installation record; kept as " + aside + ", a new one begins");
        }
    } else if (status == AtomicFile::ReadStatus::Failed) {
        Log::Warning("cannot read " + error + "; a new installation begins");
    }
    // Still empty when there was no usable record. The count goes up before the save, so a stored
    // 3 makes this session 4, and a first start is session 1.
    if (id_.empty()) id_ = RandomHex(16);
    ++session_;
    Save();
}

std::string AnalyticsInstall::Get(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? "" : it->second;
}

void AnalyticsInstall::Set(const std::string& key, const std::string& value) {
    // Get returns "" for a missing key too, so the count test lets an explicit "" be stored the
    // first time. An unchanged value costs no write.
    if (Get(key) == value && values_.count(key)) return;
    values_[key] = value;
    Save();
}

void AnalyticsInstall::Save() {
    nlohmann::json j = {{"install", id_}, {"sessions", session_}, {"values", values_}};
    std::string error;
    if (!AtomicFile::Write(path_, j.dump(2) + "\n", &error)) Log::Warning("cannot write " + error);
}

// ---- writer -----------------------------------------------------------------------------------

AnalyticsWriter::AnalyticsWriter(double batchDelaySeconds)
    : batchDelay_(batchDelaySeconds), worker_("analytics", SdkWorker::Clock::RealTime) {}

AnalyticsWriter::~AnalyticsWriter() {
    // Flush needs the worker running to complete its job, so it comes before Stop.
    Flush();
    worker_.Stop();
}

void AnalyticsWriter::Append(const std::string& path, const std::string& lines) {
    std::lock_guard lock(mutex_);
    pending_[path] += lines;
    ++appended_;
    if (scheduled_) return;
    scheduled_ = true;
    // Waiting a moment gathers the lines of a burst into one write.
    worker_.Post(batchDelay_, [this] { WritePending(); });
}

std::uint64_t AnalyticsWriter::Appended() {
    std::lock_guard lock(mutex_);
    return appended_;
}

void AnalyticsWriter::WritePending() {
    std::map<std::string, std::string> batch;
    std::uint64_t taken;
    {
        // Taking the lines, the count and the flag under one lock keeps them in step: `taken`
        // covers just what was swapped out, and a line appended during the write schedules a job
        // of its own. The disk work then runs without blocking Append.
        std::lock_guard lock(mutex_);
        batch.swap(pending_);
        taken = appended_;
        scheduled_ = false;
    }
    std::string firstError;
    for (auto& [path, lines] : batch) {
        std::string error;
        if (AtomicFile::Append(path, lines, &error)) continue;
        if (firstError.empty()) firstError = error;
        std::lock_guard lock(mutex_);
        pending_[path].insert(0, lines);  // ahead of anything logged since, for the next try
    }
    bool warn;
    {
        std::lock_guard lock(mutex_);
        const bool failed = !firstError.empty();
        warn = failed && !failing_;  // once per run of failures
        failing_ = failed;
        // Moves only when every file in the batch was written. If one of two files fails, written_
        // stays put until a later pass succeeds with the kept lines.
        if (!failed) written_ = taken;
        // An Append during the write may have scheduled a job already, and that one will pick up
        // the kept lines as well.
        if (failed && !scheduled_) {
            scheduled_ = true;
            worker_.Post(1.0, [this] { WritePending(); });
        }
    }
    if (warn) Log::Warning("analytics: cannot write " + firstError + "; its events wait and are tried again");
}

void AnalyticsWriter::Flush() {
    std::promise<void> done;
    // `done` lives on this stack and is captured by reference, which holds because the wait below
    // outlasts the job. The promise is set once the attempt is over, even if a file failed and its
    // lines were kept.
    worker_.Post(0, [this, &done] {
        WritePending();
        done.set_value();
    });
    done.get_future().wait();
}

// ---- one SDK's log ----------------------------------------------------------------------------

namespace {
// A float handed over as a parameter reads as its shortest decimal (0.1f as 0.1, not
// 0.10000000149011612).
void TidyFloats(AnalyticsParams& j) {
    if (j.is_object() || j.is_array()) {
        for (auto& v : j) TidyFloats(v);
        return;
    }
    if (!j.is_number_float()) return;
    // 0.1f arrives as 0.10000000149011612, survives the trip through float unchanged, prints as
    // "0.1" and is read back as the double 0.1. A double 0.1 changes on that trip and is left
    // alone.
    double d = j.get<double>();
    float f = static_cast<float>(d);
    if (static_cast<double>(f) != d) return;  // a real double
    char text[32];
    auto end = std::to_chars(text, text + sizeof text, f).ptr;
    double tidy = 0;
    std::from_chars(text, end, tidy);
    j = tidy;
}
}  // namespace

// sdk_ is declared before path_, so it is already set when the path is built: folder "d" and SDK
// "x" give "d/x.jsonl". The install and the writer are held by reference and must outlive the log.
AnalyticsLog::AnalyticsLog(std::string sdk, std::string folder, const AnalyticsInstall& install,
                           AnalyticsWriter& writer)
    : sdk_(std::move(sdk)), path_(folder + "/" + sdk_ + ".jsonl"), install_(install), writer_(writer) {}

void AnalyticsLog::Append(const std::string& name, const AnalyticsParams& params, const std::string& category) {
    AnalyticsParams line = AnalyticsParams::object();
    line["name"] = name;
    if (!category.empty()) line["category"] = category;
    // A copy, since TidyFloats edits in place; anything but an object, null included, is logged as
    // {}.
    AnalyticsParams p = params.is_object() ? params : AnalyticsParams::object();
    TidyFloats(p);
    line["params"] = std::move(p);
    line["time"] = AnalyticsTimeNow();
    line["session"] = install_.Session();
    // Held until the writer has the line; otherwise another thread could hand in 18 before 17. The
    // time is stamped before the lock, so the order of events is that of seq.
    std::lock_guard lock(mutex_);  // sequence numbers reach the file in order
    line["seq"] = seq_++;
    // Indent -1 keeps the object on one line, and the replace handler substitutes invalid UTF-8,
    // on which dump would otherwise throw.
    writer_.Append(path_, line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
}

}  // namespace engine

#include "engine/services/analytics_outbox.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/platform/atomic_file.h"
#include "engine/services/analytics_log.h"

namespace engine {

namespace {
constexpr std::size_t kMaxBatchBytes = 1 << 20;

std::uint64_t FileSize(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 ? std::uint64_t(st.st_size) : 0;
}

// Up to `max` bytes of `path` from `offset`.
std::string ReadFrom(const std::string& path, std::uint64_t offset, std::size_t max) {
    std::string out;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return out;
    out.resize(max);
    std::size_t got = 0;
    while (got < max) {
        ssize_t n = ::pread(fd, out.data() + got, max - got, off_t(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += std::size_t(n);
    }
    ::close(fd);
    out.resize(got);
    return out;
}
}  // namespace

AnalyticsOutbox::AnalyticsOutbox(const AnalyticsLog& log, const AnalyticsInstall& install,
                                 const AnalyticsSettings& settings)
    : log_(log), install_(install), settings_(settings), statePath_(log.Path().substr(0, log.Path().size() - 6) +
                                                                   ".outbox.json") {
    std::string bytes, error;
    auto status = AtomicFile::Read(statePath_, bytes, &error);
    nlohmann::json j = status == AtomicFile::ReadStatus::Ok ? nlohmann::json::parse(bytes, nullptr, false) : nullptr;
    if (j.is_object() && j.contains("delivered") && j["delivered"].is_number_unsigned()) {
        delivered_ = j["delivered"].get<std::uint64_t>();
    } else {
        if (status != AtomicFile::ReadStatus::Missing)
            Log::Warning("analytics: " + statePath_ + " is unreadable; delivery starts at the log's end");
        // Only what is logged from now on goes to a collector configured now; the state is written
        // at once so that a kill before the first delivery still delivers those events later.
        delivered_ = FileSize(log_.Path());
        SaveState();
    }
    flushSoon_ = true;  // what a previous run left goes at the first chance
}

void AnalyticsOutbox::SaveState() {
    std::string error;
    if (!AtomicFile::Write(statePath_, nlohmann::json{{"delivered", delivered_}}.dump() + "\n", &error))
        Log::Warning("analytics: cannot write " + error);
}

bool AnalyticsOutbox::NextBatch(std::string& body, std::uint64_t& end) {
    const std::uint64_t size = FileSize(log_.Path());
    if (size < delivered_) {  // the log was removed or cut short: start again from its beginning
        Log::Warning("analytics: " + log_.Path() + " is shorter than what was delivered; delivering it anew");
        delivered_ = 0;
        SaveState();
    }
    if (size == delivered_) return false;
    std::string data = ReadFrom(log_.Path(), delivered_, kMaxBatchBytes);
    std::size_t at = 0;
    // A place that is not at a line start (the log was replaced) moves to the next line.
    if (delivered_ > 0 && ReadFrom(log_.Path(), delivered_ - 1, 1) != "\n") {
        std::size_t nl = data.find('\n');
        if (nl == std::string::npos) return false;
        at = nl + 1;
    }
    body = "{\"sdk\":" + nlohmann::json(log_.Sdk()).dump() + ",\"install\":" + nlohmann::json(install_.Id()).dump() +
           ",\"events\":[";
    int count = 0;
    std::size_t used = at;
    while (count < settings_.batchSize) {
        std::size_t nl = data.find('\n', used);
        if (nl == std::string::npos) break;  // only whole lines; the rest comes later
        std::string_view line(data.data() + used, nl - used);
        used = nl + 1;
        if (!nlohmann::json::accept(line)) continue;  // an edited or damaged line cannot go
        body += (count ? "," : "");
        body += line;
        ++count;
    }
    body += "]}";
    end = delivered_ + used;
    if (count == 0 && used > at) {  // nothing sendable in what was read: skip it
        delivered_ = end;
        SaveState();
        return false;
    }
    return count > 0;
}

void AnalyticsOutbox::Tick() {
    if (settings_.collectorUrl.empty() || request_.Pending()) return;
    const auto now = Clock::now();
    if (now < nextAttempt_) return;
    if (!flushSoon_ && now < nextCheck_) return;
    flushSoon_ = false;
    nextCheck_ = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(settings_.flushSeconds));
    std::string body;
    std::uint64_t end = 0;
    if (!NextBatch(body, end)) return;
    auto timeout = std::chrono::milliseconds(std::max(1L, long(settings_.timeoutSeconds * 1000)));
    request_.Post(settings_.collectorUrl, std::move(body), "application/json", timeout,
                  [this, end](const WebResult& r) { Done(r, end); });
}

void AnalyticsOutbox::Done(const WebResult& result, std::uint64_t end) {
    if (result.ok) {
        delivered_ = end;
        SaveState();
        if (warned_) Log::Line("analytics: " + log_.Sdk() + " events reach the collector again");
        warned_ = false;
        retry_ = 0;
        nextAttempt_ = {};
        flushSoon_ = true;  // more may wait behind a full batch
        return;
    }
    retry_ = retry_ == 0 ? settings_.retryMinSeconds : std::min<double>(retry_ * 2, settings_.retryMaxSeconds);
    nextAttempt_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(retry_));
    if (!warned_)
        Log::Warning("analytics: " + log_.Sdk() + " events not delivered (" + result.error + "); they wait and go later");
    warned_ = true;
}

}  // namespace engine

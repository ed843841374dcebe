#include "engine/platform/web_request.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "engine/core/main_thread.h"
#include "engine/platform/quoted.h"
#include "engine/platform/web_url.h"

namespace engine {

struct WebRequest::Job {
    // Read by the worker.
    std::string url;
    std::chrono::milliseconds timeout{};
    std::atomic<bool> cancelled{false};
    std::atomic<bool> workerDone{false};
    // Main thread only.
    Callback callback;
    bool finished = false;
};

namespace {
using Job = WebRequest::Job;

void Deliver(std::shared_ptr<Job> job, WebResult result) {
    MainThread::Post([job = std::move(job), result = std::move(result)] {
        // Cancel also runs on the main thread, so this check cannot race with it.
        if (job->cancelled || job->finished) return;
        job->finished = true;
        WebRequest::Callback callback = std::move(job->callback);
        job->callback = nullptr;
        if (callback) callback(result);
    });
}

// Owns the worker threads so that none outlives the process's statics: finished workers are
// joined on the next request, the rest are cancelled and joined at exit. Main thread only.
class Workers {
public:
    static Workers& Get() {
        // Statics die in reverse order of construction; touching the main-thread queue first
        // keeps it alive until every worker here has been joined.
        static bool queueFirst = (MainThread::Post([] {}), true);
        (void)queueFirst;
        static Workers workers;
        return workers;
    }

    // Initialised here, before this object is complete, so the library's own exit clean-up runs
    // only after the destructor below has joined every worker.
    Workers() : initResult_(curl_global_init(CURL_GLOBAL_DEFAULT)) {}

    void Start(std::shared_ptr<Job> job) {
        if (initResult_ != CURLE_OK) {
            WebResult failed;
            failed.error = std::string("network library: ") + curl_easy_strerror(initResult_);
            job->workerDone = true;
            Deliver(std::move(job), std::move(failed));
            return;
        }
        Reap();
        entries_.push_back({job, std::thread(Run, job)});
    }

    ~Workers() {
        for (auto& e : entries_) e.job->cancelled = true;
        for (auto& e : entries_) e.thread.join();
    }

private:
    struct Entry {
        std::shared_ptr<Job> job;
        std::thread thread;
    };

    void Reap() {
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (it->job->workerDone) {
                it->thread.join();
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
    }

    static size_t DiscardBody(char*, size_t size, size_t count, void* userdata) {
        auto* job = static_cast<Job*>(userdata);
        return job->cancelled ? 0 : size * count;  // 0 makes curl abort the transfer
    }

    static int Progress(void* userdata, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<Job*>(userdata)->cancelled ? 1 : 0;
    }

    static WebResult Transfer(Job& job) {
        WebResult result;
        CURL* curl = curl_easy_init();
        if (!curl) {
            result.error = "network library: cannot create a request";
            return result;
        }
        char detail[CURL_ERROR_SIZE] = {};
        curl_easy_setopt(curl, CURLOPT_URL, job.url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
        // curl reads 0 as "no limit"; a zero or negative timeout from settings must not mean forever.
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, std::max<long>(1, static_cast<long>(job.timeout.count())));
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // required with threads
        curl_easy_setopt(curl, CURLOPT_USERAGENT, "snack-sprint");
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, DiscardBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &job);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &job);
        CURLcode code = curl_easy_perform(curl);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
        curl_easy_cleanup(curl);
        if (code != CURLE_OK) {
            result.error = detail[0] ? detail : curl_easy_strerror(code);
        } else if (result.status < 200 || result.status >= 400) {
            result.error = "server answered HTTP " + std::to_string(result.status);
        } else {
            result.ok = true;
        }
        return result;
    }

    static void Run(std::shared_ptr<Job> job) {
        WebResult result = Transfer(*job);
        if (!job->cancelled) Deliver(job, std::move(result));
        job->workerDone = true;
    }

    CURLcode initResult_;
    std::vector<Entry> entries_;
};
}  // namespace

WebRequest::~WebRequest() { Cancel(); }

void WebRequest::Get(const std::string& url, std::chrono::milliseconds timeout, Callback callback) {
    Cancel();
    job_ = std::make_shared<Job>();
    job_->url = url;
    job_->timeout = timeout;
    job_->callback = std::move(callback);
    if (!IsWebUrl(url)) {
        WebResult refused;
        refused.error = "refused address " + Quoted(url) + ": not an http(s) address";
        job_->workerDone = true;
        Deliver(job_, std::move(refused));
        return;
    }
    Workers::Get().Start(job_);
}

void WebRequest::Cancel() {
    if (!job_) return;
    job_->cancelled = true;
    job_->callback = nullptr;
    job_.reset();
}

bool WebRequest::Pending() const { return job_ && !job_->finished; }

}  // namespace engine

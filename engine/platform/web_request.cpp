/*
 * Runs HTTP GET and POST transfers with libcurl, one worker thread per transfer, and hands each
 * result back to a callback on the main thread. A shared job ties the request object, the worker
 * and the queued delivery together, so the request may go away while the transfer still runs. Data
 * flows from the request through the worker's transfer into a result posted to the main-thread
 * queue. Cancelling never waits: it raises an atomic flag that the worker polls and the delivery
 * checks again.
 */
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

// The plain input fields need no lock: they are filled in before the thread starts and not changed
// afterwards.
struct WebRequest::Job {
    // Read by the worker.
    std::string url;
    std::chrono::milliseconds timeout{};
    bool post = false;
    std::string postBody, contentType;
    // When false the answer's bytes are counted as received but dropped, so the result's body
    // stays empty.
    bool keepBody = false;
    std::size_t maxBody = 0;
    std::string received;  // worker only, until handed over in the result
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
        // Set before the callback runs, so Pending() is already false inside it.
        job->finished = true;
        // Moved to a local so that the callback may start another request or cancel this one:
        // Cancel clears job->callback, not the function now running.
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
        // Joining finished threads here keeps them from piling up over a long run of requests.
        Reap();
        entries_.push_back({job, std::thread(Run, job)});
    }

    ~Workers() {
        // Flag every job before joining the first, so the transfers wind down side by side and not
        // one after another.
        for (auto& e : entries_) e.job->cancelled = true;
        for (auto& e : entries_) e.thread.join();
    }

private:
    struct Entry {
        std::shared_ptr<Job> job;
        std::thread thread;
    };

    // Joins finished workers only. The join must come before the erase, since destroying a
    // joinable std::thread terminates the program.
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

    static size_t ReceiveBody(char* data, size_t size, size_t count, void* userdata) {
        auto* job = static_cast<Job*>(userdata);
        if (job->cancelled) return 0;  // 0 makes curl abort the transfer
        size_t n = size * count;
        if (job->keepBody) {
            // Checked before appending, so the limit is never exceeded. With maxBody 10 and 8
            // bytes held, a chunk of 2 fits, while a chunk of 3 makes 11 and aborts the transfer.
            if (job->received.size() + n > job->maxBody) return 0;
            job->received.append(data, n);
        }
        return n;
    }

    // curl calls this even while no data arrives, so a cancel is noticed during a stalled
    // connection too. Non-zero aborts the transfer.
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
        // Starts empty so that, when curl writes no detail, the general text for the code is used
        // instead.
        char detail[CURL_ERROR_SIZE] = {};
        curl_easy_setopt(curl, CURLOPT_URL, job.url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_slist* headers = nullptr;
        if (job.post) {
            headers = curl_slist_append(headers, ("Content-Type: " + job.contentType).c_str());
            curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
            // curl does not copy the body, so job.postBody must stay unchanged until the transfer
            // ends. The explicit size lets it contain NUL bytes.
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, job.postBody.data());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job.postBody.size()));
        } else {
            curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
        }
        // curl reads 0 as "no limit"; a zero or negative timeout from settings must not mean forever.
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, std::max<long>(1, static_cast<long>(job.timeout.count())));
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // required with threads
        curl_easy_setopt(curl, CURLOPT_USERAGENT, "snack-sprint");
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, ReceiveBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &job);
        // Without this curl never calls Progress.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &job);
        CURLcode code = curl_easy_perform(curl);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
        curl_easy_cleanup(curl);
        // curl only borrows the header list, so it is freed after the handle.
        curl_slist_free_all(headers);
        // A POST does not follow redirects, so a 302 means it was not completed and counts as a
        // failure. A GET accepts any status from 200 to 399.
        const long okBelow = job.post ? 300 : 400;
        // ReceiveBody returns 0 both on cancel and on overflow; ruling out cancel leaves the size
        // limit as the cause.
        if (code == CURLE_WRITE_ERROR && job.keepBody && !job.cancelled) {
            result.error = "answer longer than " + std::to_string(job.maxBody) + " bytes";
        } else if (code != CURLE_OK) {
            result.error = detail[0] ? detail : curl_easy_strerror(code);
        } else if (result.status < 200 || result.status >= okBelow) {
            result.error = "server answered HTTP " + std::to_string(result.status);
        } else {
            result.ok = true;
            result.body = std::move(job.received);
        }
        return result;
    }

    static void Run(std::shared_ptr<Job> job) {
        WebResult result = Transfer(*job);
        // Only saves a pointless post; Deliver's own check on the main thread is the one that
        // decides.
        if (!job->cancelled) Deliver(job, std::move(result));
        // Comes last, so that Reap's join waits only for the thread to return.
        job->workerDone = true;
    }

    CURLcode initResult_;
    std::vector<Entry> entries_;
};
}  // namespace

WebRequest::~WebRequest() { Cancel(); }

namespace {
std::shared_ptr<Job> NewJob(const std::string& url, std::chrono::milliseconds timeout, WebRequest::Callback callback) {
    auto job = std::make_shared<Job>();
    job->url = url;
    job->timeout = timeout;
    job->callback = std::move(callback);
    return job;
}
}  // namespace

void WebRequest::Start(std::shared_ptr<Job> job) {
    // A request object has one job at a time; starting again drops the earlier callback.
    Cancel();
    job_ = std::move(job);
    // A line break in the content type would end that header and begin another, so such a value is
    // refused before any thread starts.
    std::string refusal;
    if (!IsWebUrl(job_->url))
        refusal = "refused address " + Quoted(job_->url) + ": not an http(s) address";
    else if (job_->contentType.find_first_of("\r\n") != std::string::npos)
        refusal = "refused content type " + Quoted(job_->contentType);
    if (!refusal.empty()) {
        WebResult refused;
        refused.error = std::move(refusal);
        job_->workerDone = true;
        // A refusal takes the same path as a real result, so callers handle both in their
        // callback.
        Deliver(job_, std::move(refused));
        return;
    }
    Workers::Get().Start(job_);
}

void WebRequest::Get(const std::string& url, std::chrono::milliseconds timeout, Callback callback) {
    Start(NewJob(url, timeout, std::move(callback)));
}

void WebRequest::GetBody(const std::string& url, std::chrono::milliseconds timeout, std::size_t maxBodyBytes,
                         Callback callback) {
    auto job = NewJob(url, timeout, std::move(callback));
    job->keepBody = true;
    job->maxBody = maxBodyBytes;
    Start(std::move(job));
}

void WebRequest::Post(const std::string& url, std::string body, std::string contentType,
                      std::chrono::milliseconds timeout, Callback callback) {
    auto job = NewJob(url, timeout, std::move(callback));
    job->post = true;
    job->postBody = std::move(body);
    job->contentType = std::move(contentType);
    Start(std::move(job));
}

void WebRequest::Cancel() {
    if (!job_) return;
    job_->cancelled = true;
    // Releases whatever the callback captured now, not when the worker lets go of the job.
    job_->callback = nullptr;
    job_.reset();
}

bool WebRequest::Pending() const { return job_ && !job_->finished; }

}  // namespace engine

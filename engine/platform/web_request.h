#pragma once
// An HTTP(S) GET or POST on a worker thread (libcurl, TLS peers verified), its result handed back to
// the main thread through MainThread::Post. The response body is kept only when asked for. A
// WebRequest itself is used on the main thread only.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace engine {

struct WebResult {
    bool ok = false;  // the transfer finished and the server answered 2xx/3xx
    long status = 0;  // HTTP status of the last response, 0 when none came
    std::string error;  // why ok is false; empty when ok
    std::string body;   // the answer, for GetBody only
};

class WebRequest {
public:
    using Callback = std::function<void(const WebResult&)>;

    WebRequest() = default;
    ~WebRequest();  // cancels: the callback never runs once its request object is gone
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    // Starts a GET of `url` (cancelling one still running on this object). The whole transfer,
    // redirects included (http/https only, at most 5), must end within `timeout` (at least 1 ms;
    // zero does not mean unlimited). The callback
    // runs on the main thread, always later than this call: also for an address refused by
    // IsWebUrl, which fails without touching the network.
    void Get(const std::string& url, std::chrono::milliseconds timeout, Callback callback);
    // Get that keeps the answer in WebResult::body; an answer longer than `maxBodyBytes` fails.
    void GetBody(const std::string& url, std::chrono::milliseconds timeout, std::size_t maxBodyBytes,
                 Callback callback);
    // POSTs `body` with the given Content-Type (refused when it holds a line break). Redirects are
    // not followed and only a 2xx answer is ok: a moved collector must not count as delivered.
    void Post(const std::string& url, std::string body, std::string contentType, std::chrono::milliseconds timeout,
              Callback callback);

    // Drops the callback of the running request and asks the worker to stop.
    void Cancel();

    // True from Get until the callback has run or the request was cancelled.
    bool Pending() const;

    struct Job;  // shared by this object, its worker and the posted completion

private:
    void Start(std::shared_ptr<Job> job);
    std::shared_ptr<Job> job_;
};

}  // namespace engine

#include "engine/platform/web_request.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <thread>

#include "engine/core/main_thread.h"

namespace {
using namespace std::chrono_literals;
using engine::WebRequest;
using engine::WebResult;

// A loopback HTTP server on its own thread: answers every request with `response`, or, with an
// empty response, accepts and never answers.
class LocalServer {
public:
    explicit LocalServer(std::string response) : response_(std::move(response)) {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(listener_, 8) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            ADD_FAILURE() << "cannot listen on loopback";
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~LocalServer() {
        stop_ = true;
        thread_.join();
        close(listener_);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/probe"; }

private:
    void Serve() {
        std::vector<int> open;
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            int c = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            if (response_.empty()) {
                open.push_back(c);
                continue;
            }
            std::string request;
            char buf[1024];
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                request.append(buf, static_cast<size_t>(n));
            }
            (void)!send(c, response_.data(), response_.size(), MSG_NOSIGNAL);
            close(c);
        }
        for (int c : open) close(c);
    }

    std::string response_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

std::string Answer(int status) {
    return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
}

// Runs the main-thread queue until the result arrives or `limit` passes.
std::optional<WebResult> Await(std::optional<WebResult>& slot, std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!slot && std::chrono::steady_clock::now() < end) {
        engine::MainThread::Drain();
        std::this_thread::sleep_for(2ms);
    }
    return slot;
}

TEST(WebRequestTest, ServerAnswerDecidesSuccess) {
    struct Case {
        int status;
        bool ok;
    };
    for (Case c : {Case{200, true}, Case{204, true}, Case{404, false}, Case{503, false}}) {
        LocalServer server(Answer(c.status));
        WebRequest request;
        std::optional<WebResult> result;
        request.Get(server.Url(), 5s, [&](const WebResult& r) { result = r; });
        EXPECT_TRUE(request.Pending());
        ASSERT_TRUE(Await(result, 10s)) << c.status;
        EXPECT_EQ(result->ok, c.ok) << c.status;
        EXPECT_EQ(result->status, c.status);
        EXPECT_EQ(result->error.empty(), c.ok) << result->error;
        EXPECT_FALSE(request.Pending());
    }
}

TEST(WebRequestTest, ClosedPortAndSilentServerFailWithinTheTimeout) {
    LocalServer silent("");
    struct Case {
        std::string url;
        std::chrono::milliseconds timeout;
    };
    // A zero timeout must not turn into curl's "no limit".
    for (const auto& [url, timeout] : {Case{"http://127.0.0.1:1/", 400ms}, Case{silent.Url(), 400ms},
                                       Case{silent.Url(), 0ms}}) {
        WebRequest request;
        std::optional<WebResult> result;
        auto start = std::chrono::steady_clock::now();
        request.Get(url, timeout, [&](const WebResult& r) { result = r; });
        ASSERT_TRUE(Await(result, 5s)) << url;
        EXPECT_LT(std::chrono::steady_clock::now() - start, 3s) << url;
        EXPECT_FALSE(result->ok);
        EXPECT_EQ(result->status, 0);
        EXPECT_FALSE(result->error.empty());
    }
}

TEST(WebRequestTest, AddressesOtherThanHttpFailWithoutNetworkAndAlwaysLater) {
    for (const std::string url : {"", "ftp://127.0.0.1/", "file:///etc/passwd", "javascript:alert(1)",
                                  "http://", "https:///path", "http://a b/", "http://a/\nb", "telnet://x"}) {
        WebRequest request;
        std::optional<WebResult> result;
        request.Get(url, 1s, [&](const WebResult& r) { result = r; });
        EXPECT_FALSE(result) << "called back inside Get: " << url;
        engine::MainThread::Drain();
        ASSERT_TRUE(result) << url;
        EXPECT_FALSE(result->ok);
        EXPECT_NE(result->error.find("refused"), std::string::npos) << result->error;
    }
}

TEST(WebRequestTest, CancelledOrDestroyedRequestNeverCallsBack) {
    LocalServer silent("");
    auto calls = std::make_shared<int>(0);
    {
        WebRequest destroyed;
        destroyed.Get(silent.Url(), 300ms, [calls](const WebResult&) { ++*calls; });
    }
    WebRequest cancelled;
    cancelled.Get(silent.Url(), 300ms, [calls](const WebResult&) { ++*calls; });
    cancelled.Cancel();
    EXPECT_FALSE(cancelled.Pending());
    // A request started again on the same object reports only its own result.
    LocalServer ok(Answer(200));
    WebRequest restarted;
    std::optional<WebResult> result;
    restarted.Get(silent.Url(), 300ms, [calls](const WebResult&) { ++*calls; });
    restarted.Get(ok.Url(), 5s, [&](const WebResult& r) { result = r; });
    ASSERT_TRUE(Await(result, 10s));
    EXPECT_TRUE(result->ok);

    auto end = std::chrono::steady_clock::now() + 800ms;  // past every timeout
    while (std::chrono::steady_clock::now() < end) {
        engine::MainThread::Drain();
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(*calls, 0);
}

}  // namespace

/*
 * Checks how WebRequest reports HTTP answers, local failures and cancellation, mostly against a
 * small server on this machine. The tests start a request with a callback that records its result,
 * then drain the main-thread queue, since results are delivered from there and not from inside the
 * call that starts the request. Without a drain no callback would run and the waits would end
 * empty.
 */
#include "engine/platform/web_request.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "engine/core/main_thread.h"
#include "support/local_http_server.h"

namespace {
using namespace std::chrono_literals;
using engine::WebRequest;
using engine::WebResult;

using test::LocalHttpServer;

LocalHttpServer::Reply Answer(int status) { return {status, "ok"}; }
LocalHttpServer::Reply Silent() { return {200, "", true}; }

// Runs the main-thread queue until the result arrives or `limit` passes.
std::optional<WebResult> Await(std::optional<WebResult>& slot, std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!slot && std::chrono::steady_clock::now() < end) {
        // The callback runs inside Drain on this thread, so `slot` can be read in the loop
        // condition without a lock.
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
        LocalHttpServer server(Answer(c.status));
        WebRequest request;
        std::optional<WebResult> result;
        request.Get(server.Url("/probe"), 5s, [&](const WebResult& r) { result = r; });
        EXPECT_TRUE(request.Pending());
        ASSERT_TRUE(Await(result, 10s)) << c.status;
        // An HTTP error keeps its status: 404 gives ok false, status 404 and a non-empty error. A
        // request that gets no answer reports status 0 instead.
        EXPECT_EQ(result->ok, c.ok) << c.status;
        EXPECT_EQ(result->status, c.status);
        EXPECT_EQ(result->error.empty(), c.ok) << result->error;
        EXPECT_FALSE(request.Pending());
    }
}

TEST(WebRequestTest, PostDeliversItsBodyAndOnlyA2xxAnswerIsOk) {
    struct Case {
        int status;
        bool ok;
    };
    // A redirect is not followed: a moved collector has not taken the data.
    for (Case c : {Case{200, true}, Case{201, true}, Case{302, false}, Case{500, false}}) {
        LocalHttpServer server(Answer(c.status));
        WebRequest request;
        std::optional<WebResult> result;
        request.Post(server.Url("/collect"), R"({"events":[1,2]})", "application/json", 5s,
                     [&](const WebResult& r) { result = r; });
        ASSERT_TRUE(Await(result, 10s)) << c.status;
        EXPECT_EQ(result->ok, c.ok) << c.status << " " << result->error;
        auto got = server.Requests();
        // Exactly one request may arrive: a retry after the 500, or a followed 302, could show up
        // here as a second.
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].method, "POST");
        EXPECT_EQ(got[0].path, "/collect");
        EXPECT_EQ(got[0].contentType, "application/json");
        EXPECT_EQ(got[0].body, R"({"events":[1,2]})");
    }
    WebRequest injected;
    std::optional<WebResult> refused;
    // The CR LF would end the header line and start another, so the type is refused; a single
    // Drain then delivers the failure.
    injected.Post("http://127.0.0.1:1/", "x", "text/plain\r\nX-Evil: 1", 1s, [&](const WebResult& r) { refused = r; });
    engine::MainThread::Drain();
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->error.find("refused content type"), std::string::npos) << refused->error;
}

TEST(WebRequestTest, GetBodyKeepsTheAnswerUpToItsLimit) {
    LocalHttpServer server({200, std::string(300, 'x')});
    struct Case {
        std::size_t limit;
        bool ok;
    };
    // The limit is inclusive: 300 bytes pass a limit of 300. At 299 the request fails and the body
    // comes back empty, not cut short.
    for (Case c : {Case{300, true}, Case{299, false}}) {
        WebRequest request;
        std::optional<WebResult> result;
        request.GetBody(server.Url(), 5s, c.limit, [&](const WebResult& r) { result = r; });
        ASSERT_TRUE(Await(result, 10s));
        EXPECT_EQ(result->ok, c.ok) << c.limit;
        EXPECT_EQ(result->body, c.ok ? std::string(300, 'x') : "");
        if (!c.ok) {
            EXPECT_NE(result->error.find("longer than 299"), std::string::npos) << result->error;
        }
    }
    WebRequest plain;
    std::optional<WebResult> result;
    plain.Get(server.Url(), 5s, [&](const WebResult& r) { result = r; });
    ASSERT_TRUE(Await(result, 10s));
    EXPECT_TRUE(result->ok);
    // Plain Get reports success but drops the 300 bytes; a caller that needs them uses GetBody.
    EXPECT_EQ(result->body, "");
}

TEST(WebRequestTest, ClosedPortAndSilentServerFailWithinTheTimeout) {
    LocalHttpServer silent(Silent());
    struct Case {
        std::string url;
        std::chrono::milliseconds timeout;
    };
    // A zero timeout must not turn into curl's "no limit".
    for (const auto& [url, timeout] : {Case{"http://127.0.0.1:1/", 400ms}, Case{silent.Url("/probe"), 400ms},
                                       Case{silent.Url("/probe"), 0ms}}) {
        WebRequest request;
        std::optional<WebResult> result;
        auto start = std::chrono::steady_clock::now();
        request.Get(url, timeout, [&](const WebResult& r) { result = r; });
        // The 5 s wait exceeds the 3 s bound, so a late result fails the time check below, while
        // none at all stops the test here.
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
        // A refusal is queued like other results, so callers can count on their callback not
        // running before Get returns.
        EXPECT_FALSE(result) << "called back inside Get: " << url;
        engine::MainThread::Drain();
        ASSERT_TRUE(result) << url;
        EXPECT_FALSE(result->ok);
        EXPECT_NE(result->error.find("refused"), std::string::npos) << result->error;
    }
}

TEST(WebRequestTest, CancelledOrDestroyedRequestNeverCallsBack) {
    LocalHttpServer silent(Silent());
    // Each callback holds its own share of the counter, so even a very late call would find it
    // alive.
    auto calls = std::make_shared<int>(0);
    {
        WebRequest destroyed;
        destroyed.Get(silent.Url("/probe"), 300ms, [calls](const WebResult&) { ++*calls; });
    }
    WebRequest cancelled;
    cancelled.Get(silent.Url("/probe"), 300ms, [calls](const WebResult&) { ++*calls; });
    cancelled.Cancel();
    EXPECT_FALSE(cancelled.Pending());
    // A request started again on the same object reports only its own result.
    LocalHttpServer ok(Answer(200));
    WebRequest restarted;
    std::optional<WebResult> result;
    // The second Get replaces this one while it is still in flight; its callback must then stay
    // silent, like those of the destroyed and cancelled requests.
    restarted.Get(silent.Url("/probe"), 300ms, [calls](const WebResult&) { ++*calls; });
    restarted.Get(ok.Url("/probe"), 5s, [&](const WebResult& r) { result = r; });
    ASSERT_TRUE(Await(result, 10s));
    EXPECT_TRUE(result->ok);

    auto end = std::chrono::steady_clock::now() + 800ms;  // past every timeout
    while (std::chrono::steady_clock::now() < end) {
        // Draining throughout the wait gives a stray callback the chance to run; otherwise the
        // count could stay 0 merely because nothing was delivered.
        engine::MainThread::Drain();
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(*calls, 0);
}

}  // namespace

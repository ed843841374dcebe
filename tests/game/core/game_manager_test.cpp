// The game manager's own rules: the gift bar after a (re)start and the connection probe.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "engine/core/world.h"
#include "game/core/connection_probe.h"
#include "game/core/flow/game_manager.h"
#include "support/game_test_world.h"

namespace game {
namespace {

// The four numbers are the levels needed for the first full bar, the levels for each later bar,
// and the percent a level adds in the first bar and in later ones. With {5, 6, 20, 17}, level 3 is
// still in the first bar: 3 * 20 = 60. Level 12 is 7 past the first bar, 7 % 6 = 1 level into a
// later one, so 17. Levels 5, 11 and 17 each complete a bar and restart from 0.
TEST(GiftProgress, RestartsFromTheLevelsSinceTheLastFullBar) {
    const engine::Vec4 byDefault{5, 6, 20, 17};
    struct Case { int level; float progress; };
    for (const Case& c : std::initializer_list<Case>{{12, 17}, {3, 60}, {0, 0}, {5, 0}, {6, 17}, {11, 0}, {17, 0}}) {
        EXPECT_FLOAT_EQ(GameManager::GiftProgressFor(byDefault, c.level), c.progress) << "level " << c.level;
    }
    EXPECT_FLOAT_EQ(GameManager::GiftProgressFor({3, 3, 34, 34}, 2), 68);
}

// A server that accepts connections and never answers: the TLS handshake hangs until the limit.
class SilentServer {
public:
    // The port in the zeroed address stays 0, so the kernel picks a free one and getsockname reads
    // it back after the bind. Listening is enough for clients to connect, because the kernel
    // completes TCP handshakes for queued connections without an accept call.
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 4);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~SilentServer() { ::close(fd_); }
    int Port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

class ProbeHost : public engine::Component {};

struct ProbeResult {
    // connected starts as true so that a test expecting false passes only if the callback really
    // delivered false.
    bool answered = false, connected = true;
    double seconds = 0;
};

// Runs the probe as a routine on a fresh entity and pumps frames until its callback fires. The
// callback writes into the local result by reference.
ProbeResult Probe(test::GameTestWorld& world, const std::string& url, float timeout) {
    auto* host = world->CreateEntity("Probe")->AddComponent<ProbeHost>();
    ProbeResult r;
    auto start = std::chrono::steady_clock::now();
    host->StartRoutine(ProbeConnection(url, timeout, [&r](bool ok) {
        r.answered = true;
        r.connected = ok;
    }));
    // The 20 second cap turns a probe that never answers into a failed assertion instead of a hung
    // test run.
    while (!r.answered && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
        world.Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return r;
}

TEST(ConnectionProbe, ASilentServerReportsNoConnectionOnceTheLimitHasPassed) {
    test::GameTestWorld world;
    SilentServer server;
    ProbeResult r = Probe(world, "https://127.0.0.1:" + std::to_string(server.Port()) + "/", 0.3f);
    ASSERT_TRUE(r.answered);
    EXPECT_FALSE(r.connected);
    // The lower bound sits a little under the 0.3 second limit to allow for timing differences.
    // The upper one is well below the 20 second cap in Probe.
    EXPECT_GE(r.seconds, 0.25);
    EXPECT_LT(r.seconds, 10.0) << "the limit ends the request";
}

TEST(ConnectionProbe, RefusedAndMalformedAddressesReportNoConnection) {
    test::GameTestWorld world;
    for (const char* url : {"https://127.0.0.1:1/", "ftp://example.com/", "not an address", ""}) {
        ProbeResult r = Probe(world, url, 2);
        ASSERT_TRUE(r.answered) << url;
        EXPECT_FALSE(r.connected) << url;
    }
}

// A stopped routine must not call back later, even though its request was still waiting on the
// server.
TEST(ConnectionProbe, StoppingTheRoutineDropsTheAnswer) {
    test::GameTestWorld world;
    SilentServer server;
    auto* host = world->CreateEntity("Probe")->AddComponent<ProbeHost>();
    bool answered = false;
    auto handle = host->StartRoutine(
        ProbeConnection("https://127.0.0.1:" + std::to_string(server.Port()) + "/", 0.2f, [&](bool) { answered = true; }));
    world.Frames(1);
    host->StopRoutine(handle);
    // Sixty rounds of at least 10 ms make 600 ms of real time, three times the 0.2 second limit,
    // so a late answer would have had time to show up.
    for (int i = 0; i < 60; ++i) {
        world.Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(answered);
}

}  // namespace
}  // namespace game

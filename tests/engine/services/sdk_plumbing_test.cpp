// The thread plumbing of the SDK stand-ins: the worker's clocks, callback lists raised from another
// thread, and the queue that carries values to the main loop.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/services/callback_list.h"
#include "engine/services/concurrent_queue.h"
#include "engine/services/sdk_worker.h"

namespace {
using namespace std::chrono_literals;
using engine::CallbackList;
using engine::CallbackSubscription;
using engine::ConcurrentQueue;
using engine::SdkWorker;

TEST(SdkWorkerTest, LockstepRunsJobsOnlyInsideTheStepThatReachesThem) {
    SdkWorker worker("test", SdkWorker::Clock::Lockstep);
    // Jobs write on the worker's thread and the test reads on its own, so the record needs a
    // container made for both.
    ConcurrentQueue<std::string> ran;
    std::atomic<bool> onWorker{true};
    auto job = [&](std::string name) {
        // The name is copied because the parameter is gone once the maker returns; the rest is
        // captured by reference and outlives the jobs.
        return [&, name] {
            // Once false it stays false, so a single job on the wrong thread is still visible at
            // the end.
            onWorker = onWorker && worker.OnWorkerThread();
            ran.Push(name);
        };
    };
    worker.Post(0.3, job("late"));
    worker.Post(0.1, [&] {
        ran.Push("early");
        worker.Post(0, job("posted by a job"));  // due at once: runs in the same step
    });
    worker.Post(0.1, job("early twin"));  // same due time: posting order
    worker.Post(0, job("now"));
    std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(ran.Empty()) << "a lockstep job ran outside a step";

    auto drain = [&] {
        std::vector<std::string> out;
        while (auto v = ran.TryPop()) out.push_back(*v);
        return out;
    };
    worker.Advance(0);
    EXPECT_EQ(drain(), std::vector<std::string>{"now"});
    // The clock reaches 0.15 and passes both jobs due at 0.1. The job posted from inside "early"
    // comes last because its twin was already waiting.
    worker.Advance(0.15);
    EXPECT_EQ(drain(), (std::vector<std::string>{"early", "early twin", "posted by a job"}));
    // At 0.25 the job due at 0.3 is still out of reach; the next step to 0.35 runs it.
    worker.Advance(0.1);
    EXPECT_TRUE(drain().empty());
    worker.Advance(0.1);
    EXPECT_EQ(drain(), std::vector<std::string>{"late"});
    EXPECT_DOUBLE_EQ(worker.Now(), 0.35);
    EXPECT_TRUE(onWorker);
}

TEST(SdkWorkerTest, RealTimeRunsOnItsOwnAndStopDropsWhatIsLeft) {
    std::atomic<int> runs{0};
    {
        SdkWorker worker("test", SdkWorker::Clock::RealTime);
        // Taken before posting, so the measured delay can't come out shorter than the real one.
        auto start = std::chrono::steady_clock::now();
        std::atomic<double> ranAfter{-1};
        worker.Post(0.05, [&] {
            ranAfter = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            ++runs;
        });
        // Still waiting when Stop() is called. It must be dropped, and it would also run early if
        // Advance(100) moved this clock.
        worker.Post(30, [&] { ++runs; });
        worker.Advance(100);  // does nothing on a real-time clock
        for (int i = 0; i < 500 && runs == 0; ++i) std::this_thread::sleep_for(2ms);
        EXPECT_EQ(runs, 1);
        // The job stores its time before it raises the counter, so a counter of 1 means the time
        // is there to read.
        EXPECT_GE(ranAfter, 0.05);
        worker.Stop();
        worker.Post(0, [&] { ++runs; });  // ignored once stopped
    }
    EXPECT_EQ(runs, 1);
}

TEST(CallbackListTest, AnEndedSubscriptionIsNeverCalledAgainNorStillRunning) {
    CallbackList<int> list;
    std::vector<int> seen;
    CallbackSubscription first = list.Subscribe([&](int v) { seen.push_back(v); });
    // Declared ahead of its callback, which has to name it in order to end it.
    CallbackSubscription second;
    // A callback may end its own subscription and another one while the list is raising.
    second = list.Subscribe([&](int v) {
        seen.push_back(100 + v);
        second.Reset();
        first.Reset();
    });
    // Both callbacks run once, giving 1 and 101, and the second then ends both subscriptions. The
    // raise of 2 finds nobody left.
    list.Raise(1);
    list.Raise(2);
    EXPECT_EQ(seen, (std::vector<int>{1, 101}));
    EXPECT_EQ(list.Count(), 0u);

    // Ending it from another thread waits for the raise that is running.
    std::atomic<bool> inside{false}, finished{false};
    auto slow = std::make_unique<CallbackSubscription>(list.Subscribe([&](int) {
        inside = true;
        std::this_thread::sleep_for(50ms);
        finished = true;
    }));
    std::thread raiser([&] { list.Raise(3); });
    while (!inside) std::this_thread::yield();
    // The callback is in its 50 ms sleep at this point. If ending the subscription did not wait,
    // "finished" would still be false on the next line.
    slow.reset();
    EXPECT_TRUE(finished);
    raiser.join();

    // A subscription may outlive its list.
    CallbackSubscription orphan;
    {
        CallbackList<> gone;
        orphan = gone.Subscribe([] {});
    }
    // The list is already destroyed, so ending the subscription must work without touching it.
    orphan.Reset();
    EXPECT_FALSE(orphan.Active());
}

TEST(ConcurrentQueueTest, ManyWritersOneReaderKeepEachWritersOrder) {
    ConcurrentQueue<std::pair<int, int>> queue;
    constexpr int writers = 4, each = 2000;
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w)
        threads.emplace_back([&, w] {
            for (int i = 0; i < each; ++i) queue.Push({w, i});
        });
    // The next number expected from each writer. Writers may interleave freely, so {0,0}, {2,0},
    // {0,1} is fine, but {0,1} ahead of {0,0} fails.
    std::vector<int> next(writers, 0);
    int taken = 0;
    // Reading goes on while the writers push, and an empty queue only means trying again. The loop
    // ends by count, after 4 x 2000 = 8000 values.
    while (taken < writers * each) {
        if (auto v = queue.TryPop()) {
            ASSERT_EQ(v->second, next[v->first]++) << "writer " << v->first;
            ++taken;
        }
    }
    for (auto& t : threads) t.join();
    EXPECT_TRUE(queue.Empty());
    EXPECT_FALSE(queue.TryPop());
}

}  // namespace

#pragma once
// The thread of one SDK stand-in. Jobs run on it one at a time, in the order of their due times
// (ties in posting order), once the worker's clock has reached them.
//
// Clocks: RealTime counts seconds since the worker started, and jobs run whenever they are due,
// whatever the main thread is doing. Lockstep is driven by the main thread: Advance moves the clock
// and waits until every job due by then has run, and jobs run only inside Advance. A headless run
// then sees the SDK's callbacks on the same frames every time, still coming from this thread.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <queue>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class SdkWorker {
public:
    enum class Clock { RealTime, Lockstep };

    SdkWorker(std::string name, Clock clock);
    ~SdkWorker() { Stop(); }
    // Ends the thread: a running job finishes first, the others are dropped, later posts are
    // ignored. Owners call it before the state their jobs use goes.
    void Stop();
    SdkWorker(const SdkWorker&) = delete;
    SdkWorker& operator=(const SdkWorker&) = delete;

    // Any thread. Runs `job` on the worker `delaySeconds` (0 or more) after now on its clock.
    void Post(double delaySeconds, std::function<void()> job);
    // Main thread. Lockstep: adds `seconds` to the clock and returns once every job due by then has
    // run, jobs they post included. RealTime: nothing.
    void Advance(double seconds);
    // Seconds on the worker's clock.
    double Now() const;
    Clock GetClock() const { return clock_; }
    bool OnWorkerThread() const { return std::this_thread::get_id() == thread_.get_id(); }

private:
    struct Job {
        double due;
        unsigned long long order;
        std::function<void()> run;
        bool operator>(const Job& o) const { return due != o.due ? due > o.due : order > o.order; }
    };
    double NowLocked() const;
    bool DueLocked() const;
    void Run();

    const Clock clock_;
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::priority_queue<Job, std::vector<Job>, std::greater<Job>> jobs_;
    unsigned long long posted_ = 0;
    double lockstepNow_ = 0;
    bool stepping_ = false;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace engine

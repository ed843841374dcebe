/*
 * Runs posted jobs on one thread from a queue ordered by due time. Post and Advance change the
 * queue or the clock under the mutex and wake Run, which takes due jobs and otherwise sleeps. In
 * lockstep, Advance opens a step by setting stepping_ and waits until Run finds nothing more due
 * and closes it.
 */
#include "engine/services/sdk_worker.h"

#include <pthread.h>

#include <algorithm>

namespace engine {

SdkWorker::SdkWorker(std::string name, Clock clock) : clock_(clock) {
    thread_ = std::thread([this] { Run(); });
    // Thread names show in debuggers and sanitizer reports; the kernel keeps 15 characters.
    name.resize(std::min<std::size_t>(name.size(), 15));
    pthread_setname_np(thread_.native_handle(), name.c_str());
}

void SdkWorker::Stop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();  // never from a job: a worker cannot wait for itself
}

double SdkWorker::NowLocked() const {
    if (clock_ == Clock::Lockstep) return lockstepNow_;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

double SdkWorker::Now() const {
    std::lock_guard lock(mutex_);
    return NowLocked();
}

bool SdkWorker::DueLocked() const {
    if (jobs_.empty()) return false;
    // A lockstep job waits for an open step even when already due, such as one posted with delay 0
    // between two Advance calls.
    if (clock_ == Clock::Lockstep && !stepping_) return false;
    return jobs_.top().due <= NowLocked();
}

void SdkWorker::Post(double delaySeconds, std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (stop_) return;
        jobs_.push(Job{NowLocked() + std::max(0.0, delaySeconds), posted_++, std::move(job)});
    }
    wake_.notify_all();
}

void SdkWorker::Advance(double seconds) {
    if (clock_ != Clock::Lockstep) return;
    std::unique_lock lock(mutex_);
    if (stop_) return;
    lockstepNow_ += std::max(0.0, seconds);
    if (jobs_.empty() || jobs_.top().due > lockstepNow_) return;  // nothing due: no need to wake it
    stepping_ = true;
    wake_.notify_all();
    idle_.wait(lock, [this] { return !stepping_ || stop_; });
}

void SdkWorker::Run() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        if (DueLocked()) {
            // top() is const, but moving the function out leaves due and order, which the heap
            // compares, intact for the pop.
            auto run = std::move(const_cast<Job&>(jobs_.top()).run);
            jobs_.pop();
            // Unlocked so that the job itself can call Post or Now, which take this mutex.
            lock.unlock();
            run();
            lock.lock();
            continue;
        }
        if (stepping_) {  // everything due in this step has run
            stepping_ = false;
            idle_.notify_all();
        }
        if (clock_ == Clock::RealTime && !jobs_.empty())
            wake_.wait_until(lock, start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                std::chrono::duration<double>(jobs_.top().due)));
        else
            wake_.wait(lock);
    }
    // Stop notifies only wake_, so an Advance still waiting on idle_ is released here.
    stepping_ = false;
    idle_.notify_all();
}

}  // namespace engine

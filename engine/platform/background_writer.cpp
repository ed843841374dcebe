/*
 * Queues whole-file contents by path and lets a single thread write them out through
 * AtomicFile::Write. Submit stores the newest bytes in the path's record and puts the path in a
 * first-in, first-out queue; the thread takes the path, moves the bytes out, writes with the mutex
 * released, then records the outcome and wakes the waiters. One mutex guards the records, the
 * queue and the counters, while creation guards the pointer to that state and is taken first. The
 * thread starts with the first queued path and is stopped, after draining the queue, around a fork
 * and on destruction.
 */
#include "engine/platform/background_writer.h"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "engine/platform/atomic_file.h"

namespace engine {

struct BackgroundWriter::State {
    struct File {
        std::string bytes, what, error;
        LogLevel level = LogLevel::Error;
        // queued means the path stands in `order` exactly once; writing means the thread has taken
        // the bytes. Both are true when a Submit arrives during a write.
        bool queued = false, writing = false, failed = false;
    };
    std::mutex mutex;
    std::condition_variable wake, settled;
    std::map<std::string, File, std::less<>> files;
    std::deque<std::string> order;  // queued paths, oldest first
    std::thread thread;
    bool stopping = false;
    // Paths taken from `order` but not yet finished. Without it an empty queue would look done
    // while its last file was still being written.
    int writing = 0;
    std::uint64_t writes = 0;

    // The caller holds the mutex. A path that is already queued keeps its place, so three Submits
    // before its turn cost one write, with the third content.
    void Queue(const std::string& path, File& f) {
        f.failed = false;
        if (f.queued) return;
        f.queued = true;
        order.push_back(path);
        if (!thread.joinable()) thread = std::thread([this] { Run(); });
        wake.notify_one();
    }
    bool Settled(const File& f) const { return !f.queued && !f.writing; }

    void Run() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return stopping || !order.empty(); });
            // Checking the queue and not `stopping` makes a stop request drain what is left first.
            if (order.empty()) return;  // stopping, with nothing left
            std::string path = std::move(order.front());
            order.pop_front();
            // The reference outlives the unlock below because inserting into a std::map never
            // moves existing elements.
            File& f = files[path];
            f.queued = false;
            f.writing = true;
            ++writing;
            // Taken out under the lock, since a Submit during the write may replace all three
            // fields in the record.
            std::string bytes = std::move(f.bytes), what = f.what, error;
            LogLevel level = f.level;
            lock.unlock();
            bool ok = AtomicFile::Write(path, bytes, &error);
            if (!ok && level == LogLevel::Warning) Log::Warning(what + ": " + error);
            else if (!ok) Log::Error(what + ": " + error);
            lock.lock();
            ++writes;
            --writing;
            f.writing = false;
            // If B was submitted while A was being written, A's failure is logged but not
            // recorded, and B's result decides. Otherwise failed bytes go back into the record,
            // because Retry and Flush have no other source for them.
            if (!f.queued) {  // nothing newer came meanwhile: this write is the file's state
                f.failed = !ok;
                f.error = ok ? std::string() : error;
                if (!ok) f.bytes = std::move(bytes);
            }
            settled.notify_all();
        }
    }
};

namespace {
// The state, made on first use. A fork waits until the writer is through and stops its thread, so
// parent and child both go on with a whole state and no thread (the next Submit starts one); the
// child drops the parent's records.
std::mutex creation;
BackgroundWriter::State* live = nullptr;

void BeforeFork() {
    // Stays locked across the fork; the parent and child handlers each release it.
    creation.lock();
    if (!live) return;
    {
        std::unique_lock lock(live->mutex);
        live->settled.wait(lock, [] { return live->order.empty() && live->writing == 0; });
        live->stopping = true;
        live->wake.notify_one();
    }
    if (live->thread.joinable()) live->thread.join();
    live->thread = std::thread();
    // Left true, it would make the next thread end once its queue was empty, and Queue, finding
    // that thread still joinable, would not start another.
    live->stopping = false;
}
void AfterForkInParent() { creation.unlock(); }
void AfterForkInChild() {
    if (live) live->files.clear();
    creation.unlock();
}
}  // namespace

BackgroundWriter& BackgroundWriter::Instance() {
    static BackgroundWriter writer;
    return writer;
}

BackgroundWriter::State& BackgroundWriter::S() const {
    std::lock_guard lock(creation);
    if (!live) {
        static const bool registered = pthread_atfork(BeforeFork, AfterForkInParent, AfterForkInChild) == 0;
        (void)registered;
        live = new State;
    }
    return *live;
}

void BackgroundWriter::Submit(const std::string& path, std::string bytes, const std::string& what, LogLevel level) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    State::File& f = s.files[path];
    f.bytes = std::move(bytes);
    f.what = what;
    f.level = level;
    s.Queue(path, f);
}

bool BackgroundWriter::Wait(const std::string& path, std::string* error) {
    State& s = S();
    std::unique_lock lock(s.mutex);
    auto it = s.files.find(path);
    if (it == s.files.end()) return true;
    State::File& f = it->second;
    s.settled.wait(lock, [&] { return s.Settled(f); });
    if (f.failed && error) *error = f.error;
    return !f.failed;
}

bool BackgroundWriter::Retry(const std::string& path) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    auto it = s.files.find(path);
    if (it == s.files.end() || !it->second.failed || !s.Settled(it->second)) return false;
    s.Queue(it->first, it->second);
    return true;
}

bool BackgroundWriter::Flush() {
    State& s = S();
    std::unique_lock lock(s.mutex);
    // Only failures already settled are queued again. One that happens during the wait below is
    // reported, not retried.
    for (auto& [path, f] : s.files)
        if (f.failed && s.Settled(f)) s.Queue(path, f);
    s.settled.wait(lock, [&] { return s.order.empty() && s.writing == 0; });
    for (auto& [path, f] : s.files)
        if (f.failed) return false;
    return true;
}

std::uint64_t BackgroundWriter::Writes() const {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.writes;
}

// Failed writes get one last attempt, and the join returns only after the queue is empty, so the
// state can be deleted after it.
BackgroundWriter::~BackgroundWriter() {
    std::unique_lock guard(creation);
    State* s = live;
    live = nullptr;
    guard.unlock();
    if (!s) return;
    {
        std::unique_lock lock(s->mutex);
        for (auto& [path, f] : s->files)
            if (f.failed && s->Settled(f)) s->Queue(path, f);
        s->stopping = true;
        s->wake.notify_one();
    }
    if (s->thread.joinable()) s->thread.join();
    delete s;
}

}  // namespace engine

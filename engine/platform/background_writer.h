#pragma once
// Durable whole-file writes off the main thread. Submit hands a file's new content to one writer
// thread and returns at once (a lock, a move, a wake-up); the writer replaces the file through
// AtomicFile::Write, so a process killed at any instant leaves the old or a newer content whole.
// Content submitted for a path whose write has not begun replaces the waiting one: a burst of
// changes costs one write (coalesced). Writes of one path happen in submission order.
//
//   BackgroundWriter::Instance().Submit(dir + "/prefs.json", json.dump(), "preferences: could not save");
//   ...
//   BackgroundWriter::Instance().Flush();  // before the program exits: everything is on disk
//
// A failed write is logged ("<what>: <reason>", an error unless told otherwise) and kept: the next Submit of that
// path replaces it, Retry or Flush tries it once more. fork() waits until what is queued is on disk
// (the thread is stopped across it, so the child inherits no half-used writer); the child starts
// with an empty writer of its own.
#include <cstdint>
#include <string>

#include "engine/core/log.h"

namespace engine {

class BackgroundWriter {
public:
    static BackgroundWriter& Instance();

    // Queues `bytes` as the next content of `path`; `what` begins the line (of `level`) that a
    // failed write logs.
    void Submit(const std::string& path, std::string bytes, const std::string& what, LogLevel level = LogLevel::Error);
    // Waits until nothing is queued or being written for `path`. True when its last write succeeded
    // (or it was never written); false with the reason in `error`.
    bool Wait(const std::string& path, std::string* error = nullptr);
    // Queues the failed last write of `path` again; false when it did not fail.
    bool Retry(const std::string& path);
    // Retries every failed write once and waits until everything queued is written. True when no
    // write has failed in the end.
    bool Flush();

    std::uint64_t Writes() const;  // completed writes so far, failed ones included

    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    struct State;  // the queue and the thread, shared with the fork handlers

private:
    BackgroundWriter() = default;
    State& S() const;
};

}  // namespace engine

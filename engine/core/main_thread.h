#pragma once
// The one hand-off from worker threads: a worker posts a completion, the main loop runs it at the
// end of a frame. Everything else in the engine runs on the main thread.
#include <functional>

namespace engine::MainThread {
// Thread-safe. The callback runs on the main thread during the end-of-frame phase of a later frame.
void Post(std::function<void()> callback);
// Runs every callback posted before this call, in posting order (called by the frame loop).
void Drain();
// Drops pending callbacks (world shutdown).
void Clear();
}  // namespace engine::MainThread

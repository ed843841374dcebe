#pragma once
// The record of an autoplayed run: every finished level with its outcome, the coins it brought and
// the game seconds from the tap to play to the outcome; the time each frame's logic and physics took;
// the process's memory as the levels go by. It is the "autoplay" section of --state-out.
//
//   autoplay::LevelTally tally;                       // listens to the game's hub from now on
//   tally.NoteFrame(seconds);                         // after each world step
//   if (tally.Finished() >= levels) ...
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/content/fields.h"
#include "engine/core/event.h"

namespace autoplay {

struct LevelResult {
    int level = 0;
    std::string outcome;  // "win" or "lose"
    int coins = 0;        // the coin balance's change from the tap to play to leaving the outcome screen
    double seconds = 0;   // game seconds from the tap to play to the outcome
    std::string place;    // a loss: the segment she was in, where and how ("lostIn")
};

// Frame times in a fixed set of buckets: the soak's thousands of levels take no more memory than one.
class FrameTimes {
public:
    void Add(double seconds);
    long long Count() const { return _count; }
    double Percentile(double p) const;  // milliseconds
    double MaxMs() const { return _maxMs; }

private:
    static constexpr double kBucketMs = 0.005;
    static constexpr int kBuckets = 20000;  // up to 100 ms; longer frames go in the last bucket
    std::array<std::uint32_t, kBuckets> _buckets{};
    long long _count = 0;
    double _maxMs = 0;
};

class LevelTally {
public:
    LevelTally();
    ~LevelTally();

    void NoteFrame(double seconds) { _frames.Add(seconds); }
    // Levels with an outcome whose screen has been left (the next level is on its way).
    int Finished() const { return int(_levels.size()) - (_open ? 1 : 0); }
    int Wins() const { return _wins; }
    int Losses() const { return _losses; }
    const std::vector<LevelResult>& Levels() const { return _levels; }
    const FrameTimes& Frames() const { return _frames; }
    void AddFaults(const std::vector<std::string>& faults) { _faults = faults; }
    engine::Json ToJson() const;

private:
    void OnStart();
    void OnOutcome(const char* outcome);
    void OnLeave();

    engine::Subscriptions _hub;
    std::vector<LevelResult> _levels;
    bool _playing = false;  // between the tap to play and the outcome
    bool _open = false;     // the last level's screen has not been left yet
    int _startLevel = 0;
    double _startTime = 0;
    int _startCoins = 0;
    int _wins = 0, _losses = 0;
    FrameTimes _frames;
    struct Memory {
        int levels;
        long peakKb, residentKb, heapKb;
    };
    std::vector<Memory> _memory;
    std::vector<std::string> _faults;
};

// The process's peak and current resident memory, and the heap in use, in kB (0 where the system
// does not say).
long PeakResidentKb();
long ResidentKb();
long HeapInUseKb();

}  // namespace autoplay

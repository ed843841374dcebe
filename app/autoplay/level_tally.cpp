/*
 * Keeps a record of a run, fed by game events, and turns it into a JSON report. A level passes
 * through three events: the start notes level, clock and coins; the first win or loss after it
 * appends a result; the restart completes that result with the coins and at intervals samples
 * memory. _playing and _open mark which step may come next, so a repeated outcome or restart
 * changes nothing. Frame times arrive separately and are counted in a fixed range of buckets, so
 * they need no list that grows with the run.
 */
#include "app/autoplay/level_tally.h"

#include <malloc.h>

#include <cstdio>
#include <cstring>

#include "engine/content/json.h"
#include <filesystem>

#include "engine/core/world.h"
#include "game/core/flow/game_manager.h"
#include "game/core/game_events.h"
#include "game/core/level_manager.h"
#include "game/core/saves/saves.h"
#include "game/level/level_controller.h"
#include "game/player/player_handler.h"
#include "game/states/player_system.h"

namespace autoplay {

namespace {

// Memory is noted after these many finished levels, and at the end.
constexpr int kMemoryEvery = 10;

// The key must include its colon, since the number is read right after it; 0 means the file, the
// key or the number was not found.
long StatusKb(const char* key) {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    long kb = 0;
    const std::size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, n) == 0) {
            std::sscanf(line + n, " %ld", &kb);
            break;
        }
    std::fclose(f);
    return kb;
}

double GameTime() {
    engine::World* world = engine::World::Current();
    return world ? world->GetClock().time : 0;
}

// The segment file she is in when the level is lost, and how she is: what a fault report names.
std::string LossPlace() {
    game::GameManager* manager = game::GameManager::Instance();
    auto* heroine = manager ? dynamic_cast<game::PlayerHandler*>(manager->PlayerHandler()) : nullptr;
    game::LevelManager* levels = game::LevelManager::Instance();
    engine::Entity* level = levels ? levels->Level() : nullptr;
    const game::LevelController* track = level ? level->GetComponent<game::LevelController>() : nullptr;
    if (!heroine || !track) return "";
    const engine::Vec3 at = heroine->GetTransform().Position();
    std::string place = "the finish";
    for (std::size_t i = 0; i < track->PlacedSegments().size(); ++i) {
        // Spans are half-open: with 0 to 40 and 40 to 75, z 40 belongs to the second. When none
        // matches, the place stays "the finish".
        const engine::Vec2 span = track->PlacedSpan(i);
        const auto& segment = track->PlacedSegments()[i].segment;
        if (at.z >= span.x && at.z < span.y && segment) place = std::filesystem::path(segment->Path()).stem().string();
    }
    const game::PlayerSystem* system = heroine->GetPlayerSystem();
    const game::BaseState* state = system ? system->GetCurrentState() : nullptr;
    char where[96];
    std::snprintf(where, sizeof where, " at (%.1f, %.1f, %.1f), health %.1f", at.x, at.y, at.z, heroine->GetWeight());
    return place + where + (state ? ", " + state->Name() : std::string());
}

}  // namespace

long PeakResidentKb() { return StatusKb("VmHWM:"); }
long HeapInUseKb() { return long(mallinfo2().uordblks / 1024); }
long ResidentKb() { return StatusKb("VmRSS:"); }

void FrameTimes::Add(double seconds) {
    const double ms = seconds * 1000;
    // The range test comes before the cast to int, so a huge time lands in the last bucket instead
    // of overflowing.
    const int bucket = ms <= 0 ? 0 : ms >= kBuckets * kBucketMs ? kBuckets - 1 : int(ms / kBucketMs);
    ++_buckets[std::size_t(bucket)];
    ++_count;
    if (ms > _maxMs) _maxMs = ms;
}

double FrameTimes::Percentile(double p) const {
    if (_count == 0) return 0;
    // Nearest rank, counted from 1: 200 frames at p 99 give 198, 3 at p 50 give 2. The floor of 1
    // keeps p 0 from stopping at an empty first bucket.
    const long long rank = std::max<long long>(1, (long long)(p / 100.0 * double(_count) + 0.5));
    long long seen = 0;
    for (int i = 0; i < kBuckets; ++i) {
        seen += _buckets[std::size_t(i)];
        // A bucket's middle stands for its frames, so the answer is approximate and can exceed
        // MaxMs().
        if (seen >= rank) return (i + 0.5) * kBucketMs;
    }
    return kBuckets * kBucketMs;
}

LevelTally::LevelTally() {
    using game::GameEvents;
    _hub.Add(GameEvents::OnGameStart, [this] { OnStart(); });
    _hub.Add(GameEvents::OnGameWin, [this](int) { OnOutcome("win"); });
    _hub.Add(GameEvents::OnGameGateWin, [this](int) { OnOutcome("win"); });
    _hub.Add(GameEvents::OnGameLose, [this] { OnOutcome("lose"); });
    _hub.Add(GameEvents::OnRestartGame, [this] { OnLeave(); });
}

LevelTally::~LevelTally() = default;

void LevelTally::OnStart() {
    _playing = true;
    // Noted now, so the result names the level that was started even if the save has moved on by
    // the outcome.
    _startLevel = game::Saves::PlayingLevel();
    _startTime = GameTime();
    _startCoins = game::Saves::SoftCurrency().Value();
}

void LevelTally::OnOutcome(const char* outcome) {
    // One outcome per level: a second death or a loss after the win does not count again.
    if (!_playing) return;
    _playing = false;
    _open = true;
    LevelResult r;
    r.level = _startLevel;
    r.outcome = outcome;
    r.seconds = GameTime() - _startTime;
    if (std::strcmp(outcome, "lose") == 0) r.place = LossPlace();
    _levels.push_back(r);
    (std::strcmp(outcome, "win") == 0 ? _wins : _losses)++;
}

void LevelTally::OnLeave() {
    if (!_open) return;
    _open = false;
    // _open is set only where a result is appended, so back() exists here. The difference covers
    // coins gained or spent up to the restart: 120 at the start and 175 now give 55.
    _levels.back().coins = game::Saves::SoftCurrency().Value() - _startCoins;
    const int finished = Finished();
    if (finished % kMemoryEvery == 0) _memory.push_back({finished, PeakResidentKb(), ResidentKb(), HeapInUseKb()});
}

engine::Json LevelTally::ToJson() const {
    engine::Json perLevel = engine::Json::array();
    for (const LevelResult& r : _levels) {
        perLevel.push_back({{"level", r.level}, {"outcome", r.outcome}, {"coins", r.coins}, {"seconds", r.seconds}});
        if (!r.place.empty()) perLevel.back()["lostIn"] = r.place;
    }
    engine::Json memory = engine::Json::array();
    auto entry = [](const Memory& m) {
        return engine::Json{{"levels", m.levels}, {"peakKb", m.peakKb}, {"residentKb", m.residentKb}, {"heapKb", m.heapKb}};
    };
    for (const Memory& m : _memory) memory.push_back(entry(m));
    // A fresh sample ends the list without being stored, so a call leaves the tally unchanged;
    // right after a tenth level it repeats that count.
    memory.push_back(entry({Finished(), PeakResidentKb(), ResidentKb(), HeapInUseKb()}));
    return {{"levels", int(_levels.size())},
            {"wins", _wins},
            {"losses", _losses},
            {"perLevel", perLevel},
            {"frameMs",
             {{"frames", _frames.Count()},
              {"median", _frames.Percentile(50)},
              {"p99", _frames.Percentile(99)},
              {"max", _frames.MaxMs()}}},
            {"memory", memory},
            {"faults", _faults}};
}

}  // namespace autoplay

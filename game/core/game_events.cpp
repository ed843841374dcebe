/*
 * Keeps what the hub events share: the list of functions that clear them and a bounded record of
 * raises. Each raise is converted to JSON and appended, and the state dump reads the record
 * through its "hub" section.
 */
#include "game/core/game_events.h"

#include <cmath>
#include <deque>

#include "engine/content/json.h"
#include "engine/content/state_dump.h"
#include "engine/core/time.h"

namespace game {

namespace detail {
// Created on first use, so events built during static initialisation can enrol whatever the order
// of the source files.
std::vector<std::function<void()>>& HubEventClears() {
    static std::vector<std::function<void()>> clears;
    return clears;
}

namespace {
// The record keeps the latest raises only, so that a long run costs a bounded amount of memory.
constexpr std::size_t kHubRecordLimit = 10000;

std::deque<engine::Json>& HubRecord() {
    static std::deque<engine::Json> record;
    return record;
}

engine::Json HubSection() {
    engine::Json out = engine::Json::array();
    for (const engine::Json& raise : HubRecord()) out.push_back(raise);
    return out;
}

// The comma expression registers the section as a side effect of initialising this constant.
const bool kHubSection = (engine::StateDump::AddSection("hub", HubSection), true);
}  // namespace

void RecordHubEvent(const char* name, std::vector<HubValue> values) {
    engine::Json args = engine::Json::array();
    for (const HubValue& v : values)
        std::visit(
            [&](const auto& x) {
                if constexpr (std::is_same_v<std::decay_t<decltype(x)>, engine::Vec3>) args.push_back({x.x, x.y, x.z});
                else args.push_back(x);
            },
            v);
    auto& record = HubRecord();
    // Dropping the oldest raise before adding keeps the record at 10000 entries or fewer.
    if (record.size() >= kHubRecordLimit) record.pop_front();
    record.push_back({{"frame", engine::Time::FrameCount()},
                      {"time", std::round(double(engine::Time::TimeSinceStart()) * 1e4) / 1e4},
                      {"event", name},
                      {"args", std::move(args)}});
}
}  // namespace detail

void GameEvents::ClearAll() {
    // Listeners go but the enrolments stay, so ClearAll can be called repeatedly.
    for (auto& clear : detail::HubEventClears()) clear();
    ForgetRecord();
}

void GameEvents::ForgetRecord() { detail::HubRecord().clear(); }

}  // namespace game

#pragma once
// What the analytics stand-ins of the current world have written to analytics/<sdk>.jsonl so far,
// read back as the outside service would get it:
//
//   auto events = test::LoggedEvents();               // the event-analytics SDK, in order
//   EXPECT_EQ(test::EventNames(events), (std::vector<std::string>{"level_start", "game_start_level"}));
//
// Header only: the support library is shared with the engine's tests.
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/data_folder.h"
#include "engine/services/services_system.h"

namespace test {

// Every line of `sdk`'s log, start-up lines of the SDK itself ("category": "sdk") left out. Keys keep
// the order they were written in.
inline std::vector<engine::AnalyticsParams> LoggedEvents(const std::string& sdk = "event_analytics") {
    if (engine::ServicesSystem* services = engine::ServicesSystem::Get())
        if (engine::AnalyticsHub* hub = services->Analytics()) hub->Flush();
    std::vector<engine::AnalyticsParams> events;
    std::ifstream in(engine::DataFolder::File("analytics/" + sdk + ".jsonl"));
    for (std::string line; std::getline(in, line);) {
        auto j = engine::AnalyticsParams::parse(line, nullptr, false);
        if (j.is_discarded() || j.value("category", "") == "sdk") continue;
        events.push_back(std::move(j));
    }
    return events;
}

inline std::vector<std::string> EventNames(const std::vector<engine::AnalyticsParams>& events) {
    std::vector<std::string> names;
    for (auto& e : events) names.push_back(e.value("name", ""));
    return names;
}

}  // namespace test

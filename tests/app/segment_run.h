#pragma once
// One headless run of the real program on a level of chosen segments (`--segments`), read back from
// its --state-out snapshot: the states she entered, the camera keys taken and the hub events raised,
// in order, with helpers for where she ended and when things happened.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "run_program.h"
#include "support/test_world.h"

namespace app_test {

// The finger goes down on the start screen after half a second and stays down.
inline constexpr const char* kHold = R"([{"t": 0.5, "type": "down", "x": 270, "y": 400}])";

struct SegmentRun {
    nlohmann::json out;
    std::vector<std::string> states, cameras, events;

    SegmentRun(const std::string& segments, double seconds, const std::string& input = kHold) {
        const std::string dir = test::MakeTempDir("segments");
        test::WriteFile(dir, "prefs.json", R"({"PrivacyPolicy": 1})");
        test::WriteFile(dir, "input.json", input);
        const auto r = Exec("--headless --seed 2 --seconds " + std::to_string(seconds) + " --segments " + segments +
                            " --data-dir " + dir + " --input " + dir + "/input.json --state-out " + dir + "/out.json");
        EXPECT_EQ(r.code, 0) << r.output;
        if (r.code != 0) return;
        out = nlohmann::json::parse(Read(dir + "/out.json"));
        for (const auto& h : out["player"]["history"]) states.push_back(h["state"]);
        for (const auto& h : out["camera"]["history"]) cameras.push_back(h["key"]);
        for (const auto& e : out["hub"]) events.push_back(e["event"]);
    }

    double X() const { return out["player"]["position"][0].get<double>(); }
    double Y() const { return out["player"]["position"][1].get<double>(); }
    double Z() const { return out["player"]["position"][2].get<double>(); }
    float Health() const { return out["player"]["health"].get<float>(); }
    std::string State() const { return out["player"]["state"]; }

    bool Entered(const std::string& state) const { return Has(states, state); }
    bool Framed(const std::string& key) const { return Has(cameras, key); }
    bool Raised(const std::string& event) const { return Has(events, event); }
    int Count(const std::string& event) const {
        return static_cast<int>(std::count(events.begin(), events.end(), event));
    }
    // The time of the first entry of the state, or of the first raise of the hub event; -1 when never.
    double EnteredAt(const std::string& state) const {
        for (const auto& h : out["player"]["history"])
            if (h["state"] == state) return h["time"].get<double>();
        return -1;
    }
    double RaisedAt(const std::string& event) const {
        for (const auto& e : out["hub"])
            if (e["event"] == event) return e["time"].get<double>();
        return -1;
    }
    // Where along the track the last laid segment of this file ends.
    double EndOf(const std::string& segment) const {
        double end = -1;
        for (const auto& s : out["level"]["segments"])
            if (s["name"] == segment) end = s["to"].get<double>();
        EXPECT_GE(end, 0) << "no segment " << segment;
        return end;
    }
    double StartOf(const std::string& segment) const {
        for (const auto& s : out["level"]["segments"])
            if (s["name"] == segment) return s["from"].get<double>();
        ADD_FAILURE() << "no segment " << segment;
        return -1;
    }

private:
    static bool Has(const std::vector<std::string>& list, const std::string& what) {
        return std::find(list.begin(), list.end(), what) != list.end();
    }
};

}  // namespace app_test

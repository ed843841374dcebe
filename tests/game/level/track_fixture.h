#pragma once
// Segment templates and catalogues made in code, and the rules every generated track keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <string>
#include <vector>

#include "engine/content/json.h"
#include "engine/content/template.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/core/game_assets.h"
#include "game/core/saves/saves.h"
#include "game/level/level_controller.h"
#include "support/game_test_world.h"

namespace test {

// The facts of a laid segment the rules speak about.
struct TrackStep {
    game::SegmentType kind;
    bool upper;
    game::SegmentEntrance start, end;
};

// Collects error lines while alive (and keeps them off the console).
struct ErrorLog {
    ErrorLog() {
        engine::Log::SetEchoToStderr(false);
        token = engine::Log::AddListener([this](engine::LogLevel level, std::string_view text) {
            if (level == engine::LogLevel::Error) lines.emplace_back(text);
        });
    }
    ~ErrorLog() {
        engine::Log::RemoveListener(token);
        engine::Log::SetEchoToStderr(true);
    }
    bool Has(const std::string& part) const {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != l.npos; });
    }
    int token;
    std::vector<std::string> lines;
};

// A world with a finish table (templates "FinishFight0", "FinishFight1", "FinishRegular").
class TrackWorld {
public:
    TrackWorld();
    GameTestWorld world;
    // Instantiates a level root with a LevelController of this type and catalogue (built at once).
    game::LevelController* Build(const std::shared_ptr<game::LevelSegmentsConfig>& config,
                                 game::LevelType type = game::LevelType::AutoGenerate);
    void Clear();  // destroys the built levels
private:
    std::vector<engine::Entity*> levels_;
};

inline game::SegmentTemplate MakeSegment(const std::string& name, game::SegmentType kind, int length = 1, int food = 0,
                                  game::SegmentEntrance start = game::SegmentEntrance::None,
                                  game::SegmentEntrance end = game::SegmentEntrance::None) {
    engine::Json level = {{"type", "SegmentLevel"},
                          {"_segmentType", engine::EnumName(kind)},
                          {"_lenghtSegment", length},
                          {"_assHealthSegment", food},
                          {"_startEntrance", engine::EnumName(start)},
                          {"_endEntrance", engine::EnumName(end)}};
    engine::Json doc = {{"type", "Template"}, {"root", {{"name", name}, {"components", engine::Json::array({level})}}}};
    std::string error;
    auto t = engine::Template::Create("test/" + name + ".json", doc, &error);
    EXPECT_TRUE(t) << error;
    return t;
}

inline game::SegmentTemplate MakeTemplate(const std::string& name) {
    engine::Json doc = {{"type", "Template"}, {"root", {{"name", name}}}};
    std::string error;
    auto t = engine::Template::Create("test/" + name + ".json", doc, &error);
    EXPECT_TRUE(t) << error;
    return t;
}

inline std::vector<TrackStep> StepsOf(const game::LevelController& level) {
    std::vector<TrackStep> steps;
    for (const auto& p : level.PlacedSegments())
        steps.push_back({p.info._segmentType, p.upper, p.info._startEntrance, p.info._endEntrance});
    return steps;
}

// What a generated track breaks of: start first, then obstacles and fillers alternating, no
// trampoline or up ramp laid on the upper floor, lanes never entered where the previous segment
// left, back on the ground floor with an obstacle right before the closing filler and connector.
inline std::vector<std::string> TrackProblems(const std::vector<TrackStep>& steps) {
    std::vector<std::string> problems;
    auto at = [](std::size_t i) { return "segment " + std::to_string(i) + ": "; };
    if (steps.size() < 4) return {"too short to close: " + std::to_string(steps.size()) + " segments"};
    const std::size_t closing = steps.size() - 2;  // closing filler, then connector
    if (steps[closing].kind != game::SegmentType::Eats) problems.push_back(at(closing) + "the closing filler is not Eats");
    if (steps.back().kind != game::SegmentType::FinishConnect) problems.push_back("the last segment is not the connector");
    const TrackStep& last = steps[closing - 1];
    if (game::IsFiller(last.kind)) problems.push_back(at(closing - 1) + "the track does not end on an obstacle");
    if (last.upper && last.kind != game::SegmentType::Down) problems.push_back(at(closing - 1) + "the track ends upstairs");
    for (std::size_t i = 1; i < closing; ++i) {
        const TrackStep& s = steps[i];
        const TrackStep& prev = steps[i - 1];
        bool prevFiller = i > 1 && game::IsFiller(prev.kind);
        if (game::IsFiller(s.kind) == prevFiller)
            problems.push_back(at(i) + engine::EnumName(s.kind) + " after " + engine::EnumName(prev.kind) +
                               " breaks the alternation");
        if (s.upper && (s.kind == game::SegmentType::Trampoline || s.kind == game::SegmentType::Up))
            problems.push_back(at(i) + engine::EnumName(s.kind) + " on the upper floor");
        if (i > 1 && s.start != game::SegmentEntrance::None && s.start == prev.end)
            problems.push_back(at(i) + "starts in lane " + engine::EnumName(s.start) + " where the previous one ended");
    }
    return problems;
}

inline TrackWorld::TrackWorld() {
    auto* assets = world->CreateEntity("GameAssets")->AddComponent<game::GameAssets>();
    assets->Finish = {MakeTemplate("FinishFight0"), MakeTemplate("FinishFight1"), MakeTemplate("FinishRegular")};
}

inline game::LevelController* TrackWorld::Build(const std::shared_ptr<game::LevelSegmentsConfig>& config,
                                         game::LevelType type) {
    // As content has it: the controller on the root, the start point a child it refers to.
    static const auto level = [] {
        engine::Json doc = {{"type", "Template"},
                            {"root",
                             {{"name", "Level"},
                              {"components", {{{"type", "LevelController"}, {"_pointStart", {{"ref", "PointStart"}}}}}},
                              {"children", {{{"name", "PointStart"}, {"tag", "Respawn"}}}}}}};
        std::string error;
        auto t = engine::Template::Create("test/level.json", doc, &error);
        EXPECT_TRUE(t) << error;
        return t;
    }();
    std::string error;
    auto root = engine::BuildTemplate(*level, &error);
    EXPECT_TRUE(root) << error;
    auto* controller = root->GetComponent<game::LevelController>();
    controller->SetLevelType(type);
    controller->SetLevelSegmentsConfig(config);
    levels_.push_back(world->Adopt(std::move(root)));  // the build runs here
    return controller;
}

inline void TrackWorld::Clear() {
    for (engine::Entity* e : levels_) world->DestroyImmediate(e);
    levels_.clear();
}

}  // namespace test

// The level in the --state-out snapshot: what is placed and what comes next, the level's number,
// its palette and the kind of finish its track ends in (with the boss period that chose it).
#include <filesystem>

#include "engine/content/json.h"
#include "engine/content/state_dump.h"
#include "engine/core/entity.h"
#include "game/core/level_manager.h"
#include "game/core/saves/saves.h"
#include "game/level/level_controller.h"
#include "game/level/palitra_manager.h"

namespace game {

namespace {

engine::Json PaletteSection() {
    const PalitraManager* palettes = PalitraManager::Instance();
    if (!palettes || !palettes->SelectedPalitra()) return nullptr;
    return {{"index", PalitraManager::SelectIndexPalitra}, {"asset", palettes->SelectedPalitra()->AssetPath()}};
}

// The laid segments in track order, each with the stretch of track (world z) it covers.
engine::Json SegmentsSection(const LevelController& track) {
    engine::Json out = engine::Json::array();
    const std::vector<PlacedSegment>& placed = track.PlacedSegments();
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const engine::Vec2 span = track.PlacedSpan(i);
        out.push_back({{"name", placed[i].segment ? std::filesystem::path(placed[i].segment->Path()).stem().string() : ""},
                       {"kind", engine::EnumName(placed[i].info._segmentType)},
                       {"upper", placed[i].upper},
                       {"from", span.x},
                       {"to", span.y}});
    }
    return out;
}

engine::Json LevelSection() {
    LevelManager* m = LevelManager::Instance();
    if (!m) return nullptr;
    engine::Entity* level = m->Level();
    const LevelController* track = level ? level->GetComponent<LevelController>() : nullptr;
    const engine::Vec2 period = Saves::GetPeriodShowBoss();
    return {{"name", level ? LevelManager::Namelevel : std::string()},
            {"asset", m->AssetReferenceLast()},
            {"next", m->AssetReferenceNext()},
            {"nextPreloaded", m->HasPreloadedNext()},
            {"number", Saves::PlayingLevel()},
            {"palette", PaletteSection()},
            {"finish", track ? engine::Json(track->IsFightFinish() ? "fight" : "regular") : engine::Json(nullptr)},
            {"bossPeriod", {period.x, period.y}},
            {"segments", track ? SegmentsSection(*track) : engine::Json::array()}};
}

const bool kLevelSectionAdded = (engine::StateDump::AddSection("level", LevelSection), true);

}  // namespace

}  // namespace game

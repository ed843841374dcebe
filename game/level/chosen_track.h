#pragma once
// A designer's track: instead of what a level would lay, it lays exactly the segments named (on
// the command line), between the catalogue's start segment and its finish connector. Set once
// before the game scene starts; every level placed afterwards uses it.
#include <memory>
#include <string>
#include <vector>

#include "game/level/level_segments_config.h"

namespace game {

class ChosenTrack {
public:
    static constexpr const char* CATALOGUE = "settings/segment_catalogue.json";

    // Each name is a segment file of the catalogue without folder and extension ("glass_a") or a
    // segment kind ("Glass": the catalogue's first segment of that kind). False, with `error`
    // naming the first name that is neither, and nothing set.
    static bool Set(const std::vector<std::string>& names, std::string* error,
                    const std::string& cataloguePath = CATALOGUE);
    static void Clear();
    // The chosen segments in track order, or null when no track was chosen.
    static const SegmentList* Segments();
    // The catalogue they come from: its start segment and finish connector frame them.
    static const std::shared_ptr<LevelSegmentsConfig>& Catalogue();
};

}  // namespace game

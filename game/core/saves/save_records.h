#pragma once
// Records of the meta-game's save files, each stored in a file of its own through Serializer:
// a location's record under the location's identifier, a building's under its entity's name.
#include <string>
#include <vector>

#include "engine/content/fields.h"

namespace game {

// One built building of a location level.
struct EntitySaveData {
    int Level = 0;
    int EntityId = 0;
    int Cost = 0;  // written as 0; the build flow never changes it

    void Reflect(engine::Fields& f) { f("Level", Level)("EntityId", EntityId)("Cost", Cost); }
};

struct LocationSaveData {
    std::string Id;
    std::vector<EntitySaveData> Data;
    int cost = 0;

    void Reflect(engine::Fields& f) { f("Id", Id)("Data", Data)("cost", cost); }
};

struct BuildingSaveData {
    // Date and time of the last save, UTC, "YYYY-MM-DDTHH:MM:SSZ".
    std::string DateTimeCurrent;

    void Reflect(engine::Fields& f) { f("DateTimeCurrent", DateTimeCurrent); }

    // The current time in the form of DateTimeCurrent.
    static std::string NowUtc();
};

}  // namespace game

/*
 * Checks an authored location while it is read, and answers questions about a save record by
 * comparing it with that location. The record's entries name what is built by level number and
 * building id; the current level, the next level, unbuilt buildings and completeness are worked
 * out from them on each call, with nothing cached. A level number the location does not have leads
 * to null, -1 or false.
 */
#include "game/meta/location.h"

#include <algorithm>
#include <set>

#include "engine/content/registry.h"
#include "engine/platform/file_store.h"
#include "game/core/saves/serializer.h"

namespace game {

ENGINE_REGISTER_RECORD(Location);
ENGINE_REGISTER_RECORD(LocationData);

namespace {
// Keys of level and id must fit an int: at most this many digits in all.
constexpr std::size_t kMaxKeyDigits = 9;
}  // namespace

void Location::Reflect(engine::Fields& f) {
    f("_id", _id)("_name", _name)("_locationIcon", _locationIcon)("_levels", _levels);
    // Writing, or reading without a context, skips the checks below, as there is nowhere to report
    // to.
    engine::ReadContext* c = f.Reading() ? f.Context() : nullptr;
    if (!c) return;
    // The id names the save file, so it must be a valid record name.
    if (!engine::FileStore::IsValidName(_id)) {
        engine::PathScope s(*c, "_id");
        c->Error("\"" + _id + "\" cannot name a save file");
    }
    if (_levels.empty() || _levels.front()._entityData.empty()) {
        engine::PathScope s(*c, "_levels");
        c->Error("a location needs a first level with at least one building");
    }
    for (std::size_t i = 0; i < _levels.size(); ++i) {
        const LocationLevel& level = _levels[i];
        engine::PathScope sl(*c, "_levels");
        engine::PathScope si(*c, std::to_string(i));
        // Because number equals position, loops that count level numbers from 0, as in
        // IsCanBuildLastLevel, reach the levels in list order.
        if (level._level != int(i)) c->Error("level number " + std::to_string(level._level) + " is not its position " + std::to_string(i));
        std::set<int> ids;
        for (std::size_t k = 0; k < level._entityData.size(); ++k) {
            const EntityData& e = level._entityData[k];
            engine::PathScope se(*c, "_entityData");
            engine::PathScope sk(*c, std::to_string(k));
            if (e._id < 0) c->Error("building id " + std::to_string(e._id) + " is negative");
            else if (!ids.insert(e._id).second) c->Error("building id " + std::to_string(e._id) + " is used twice in this level");
            // Level 12 with id 3456789 makes nine digits and passes; one digit more is refused,
            // which keeps std::stoi in EntityKey within int.
            if (std::to_string(level._level).size() + std::to_string(e._id).size() > kMaxKeyDigits)
                c->Error("level and building id are too long to form a key");
            if (e._name.empty()) c->Error("a building needs the scene name of its building");
            if (e._entities.empty()) c->Error("a building needs at least one piece");
        }
    }
}

const LocationLevel* Location::FindLevel(int number) const {
    for (const LocationLevel& l : _levels)
        if (l._level == number) return &l;
    return nullptr;
}

int Location::LevelPosition(int number) const {
    for (std::size_t i = 0; i < _levels.size(); ++i)
        if (_levels[i]._level == number) return int(i);
    return -1;
}

namespace location_rules {

LocationSaveData FreshRecord(const Location& location) {
    LocationSaveData record;
    record.Id = location.Id();
    // A location without a first building gets a record without entries rather than a read past
    // the end.
    if (!location.Levels().empty() && !location.Levels().front()._entityData.empty()) {
        const LocationLevel& first = location.Levels().front();
        record.Data.push_back({first._level, first._entityData.front()._id, 0});
    }
    return record;
}

std::optional<LocationSaveData> Load(const Location& location) {
    return Serializer::Load<LocationSaveData>(location.Id());
}

bool Save(const LocationSaveData& record) { return Serializer::Save(record.Id, record); }

LocationSaveData LoadOrFresh(const Location& location) {
    if (auto record = Load(location)) return *record;
    return FreshRecord(location);
}

int CurrentLevel(const LocationSaveData& record) {
    int level = 0;
    bool any = false;
    for (const EntitySaveData& e : record.Data) {
        // The first entry sets the level outright, so the initial 0 is the answer for an empty
        // list and not a floor.
        level = any ? std::max(level, e.Level) : e.Level;
        any = true;
    }
    return level;
}

const LocationLevel* NextLevel(const Location& location, int current) {
    int p = location.LevelPosition(current);
    // With levels 0, 1, 2: current 1 gives level 2, while 2 (the last) and 7 (unknown, position
    // -1) give null.
    if (p < 0 || p >= int(location.Levels().size()) - 1) return nullptr;
    return &location.Levels()[p + 1];
}

bool HasEntry(const LocationSaveData& record, int level, int entityId) {
    return std::any_of(record.Data.begin(), record.Data.end(),
                       [&](const EntitySaveData& e) { return e.Level == level && e.EntityId == entityId; });
}

bool IsCanBuildLastLevel(const Location& location, const LocationSaveData* record) {
    if (!record) return false;
    // The bound is the number of entries: one entry checks level 0 only, three entries check
    // levels 0 to 2. Numbers the location lacks are skipped.
    const int n = int(record->Data.size());
    for (int i = 0; i < n; ++i) {
        const LocationLevel* level = location.FindLevel(i);
        if (!level) continue;
        for (const EntityData& e : level->_entityData)
            if (!HasEntry(*record, level->_level, e._id)) return true;
    }
    return false;
}

bool IsLocationComplete(const Location& location, const LocationSaveData& record) {
    int p = location.LevelPosition(CurrentLevel(record));
    // The first test rejects a highest level the location does not have. Missing buildings do not
    // count here, so UpdateUI asks IsCanBuildLastLevel first.
    return p >= 0 && p >= int(location.Levels().size()) - 1;
}

int EntityKey(int level, int entityId) {
    return std::stoi(std::to_string(level) + std::to_string(entityId));
}

}  // namespace location_rules
}  // namespace game

#pragma once
// The authored description of a meta-game location (its building levels and what each level can
// build) and the rules that read a location's save record against it: the current building level,
// the next level, what is still unbuilt, completeness.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/record.h"
#include "engine/ui/sprite.h"
#include "game/core/saves/save_records.h"

namespace game {

// What building a piece switches off in the world: pieces below `_entityHide` named
// `_objectHideName`, or the whole building when that name is empty.
struct EntityHideObject {
    std::string _entityHide;  // scene name of the building (matched by containment)
    std::string _objectHideName;

    void Reflect(engine::Fields& f) { f("_entityHide", _entityHide)("_objectHideName", _objectHideName); }
};

// One building piece in the world, found by its scene name (a record cannot point into a scene).
struct Entity {
    std::string _name;
    EntityHideObject _entityHide;  // none while its `_entityHide` is empty

    void Reflect(engine::Fields& f) { f("_name", _name)("_entityHide", _entityHide); }
    const std::string& Name() const { return _name; }
    const EntityHideObject* EntityObjectHide() const { return _entityHide._entityHide.empty() ? nullptr : &_entityHide; }
};

// One building to build.
struct EntityData {
    int _id = 0;  // unique within its level
    engine::SpritePtr _previewImage;
    std::string _name;  // the scene name of its building
    int _cost = 0;
    int _levelOpen = 0;  // the game level from which it can be built
    std::vector<Entity> _entities;
    bool _isPremium = false;
    bool _isTutorial = false;

    void Reflect(engine::Fields& f) {
        f("_id", _id)("_previewImage", _previewImage)("_name", _name)("_cost", _cost)("_levelOpen", _levelOpen)(
            "_entities", _entities)("_isPremium", _isPremium)("_isTutorial", _isTutorial);
    }
    int Id() const { return _id; }
    const std::string& Name() const { return _name; }
    int Cost() const { return _cost; }
    int LevelOpen() const { return _levelOpen; }
    const std::vector<Entity>& Entities() const { return _entities; }
    bool IsPremium() const { return _isPremium; }
    bool IsTutorial() const { return _isTutorial; }
};

// An earlier build whose pieces disappear once something of the level holding this is built. The
// key is the level number followed by the building id, read as a number (12: level 1, building 2).
struct HideEntityData {
    int _level = 0;
    void Reflect(engine::Fields& f) { f("_level", _level); }
    int Level() const { return _level; }
};

struct LocationLevel {
    int _level = 0;  // 0, 1, 2 ... in list order
    std::vector<EntityData> _entityData;
    std::vector<HideEntityData> _hideEntityData;

    void Reflect(engine::Fields& f) { f("_level", _level)("_entityData", _entityData)("_hideEntityData", _hideEntityData); }
    int Level() const { return _level; }
    const std::vector<EntityData>& GetEntityData() const { return _entityData; }
    const std::vector<HideEntityData>& GetHideEntityData() const { return _hideEntityData; }
};

class Location : public engine::Record {
public:
    // "_id", "_name", "_locationIcon", "_levels"; a location without levels, or a level without
    // buildings, is refused (the fresh record needs a first building).
    void Reflect(engine::Fields& f) override;

    const std::string& Id() const { return _id; }
    const std::string& Name() const { return _name; }
    const engine::SpritePtr& MapIcon() const { return _locationIcon; }
    const std::vector<LocationLevel>& Levels() const { return _levels; }

    // The first level with this number, and its position in the list (-1 when none).
    const LocationLevel* FindLevel(int number) const;
    int LevelPosition(int number) const;

    std::string _id;
    std::string _name;
    engine::SpritePtr _locationIcon;
    std::vector<LocationLevel> _levels;
};

// Authored alongside locations; the game does not read it.
class LocationData : public engine::Record {
public:
    void Reflect(engine::Fields& f) override { f("_id", _id)("_levels", _levels); }
    std::string _id;
    std::vector<LocationLevel> _levels;
};

// The rules that read a save record against its location.
namespace location_rules {
// The record of a location nothing has been saved for: its first building is built.
LocationSaveData FreshRecord(const Location& location);
// The saved record (none when there is no file, or it could not be read and was set aside).
std::optional<LocationSaveData> Load(const Location& location);
bool Save(const LocationSaveData& record);
// The saved record, or the fresh one (not stored).
LocationSaveData LoadOrFresh(const Location& location);

// The highest level among the entries; 0 without entries.
int CurrentLevel(const LocationSaveData& record);
// The level after the first one numbered `current`; null when there is none.
const LocationLevel* NextLevel(const Location& location, int current);
bool HasEntry(const LocationSaveData& record, int level, int entityId);
// Something reached is still unbuilt: a level numbered 0 .. entries - 1 with a building that has
// no entry. False without a record.
bool IsCanBuildLastLevel(const Location& location, const LocationSaveData* record);
// The highest level reached is the last one.
bool IsLocationComplete(const Location& location, const LocationSaveData& record);
// The key of a build: the decimal digits of the level followed by those of the id (1, 23 -> 123).
int EntityKey(int level, int entityId);
}  // namespace location_rules

}  // namespace game

// The meta-game in the --state-out snapshot: the current location with what is built in it and
// whether the start screen's badge is lit; and the schedule of local notifications.
#include "engine/content/json.h"
#include "engine/content/state_dump.h"
#include "engine/core/world.h"
#include "engine/platform/local_notifications.h"
#include "game/meta/building_component.h"
#include "game/meta/building_state.h"
#include "game/meta/location_component.h"
#include "game/meta/location_manager.h"
#include "game/meta/location_notification.h"
#include "game/meta/player_meta.h"

namespace game {
namespace {

// Adds two sections to the engine's state dump, "meta" and "notifications", through a static
// initialiser. The first starts from the manager's current location, takes that location's save
// record from the scene or from storage, and turns it into names and flags; without a world,
// manager or location it is a JSON null. The second lists the pending local notifications with
// their times and texts.
engine::Json MetaSection() {
    engine::World* world = engine::World::Current();
    LocationManager* manager = world ? world->FindObjectOfType<LocationManager>(true) : nullptr;
    if (!manager) return nullptr;
    auto location = manager->FindLocation(manager->GetCurrentLocationId());
    if (!location) return nullptr;
    LocationSaveData record;
    // The component's own SaveData is preferred to the stored record, but only when it shows the
    // current location. The ids are compared because the component may be showing a different
    // location, whose buildings must not be reported here.
    LocationComponent* shown = world->FindObjectOfType<LocationComponent>();
    if (shown && shown->GetLocation() && shown->GetLocation()->Id() == location->Id()) record = shown->SaveData();
    else record = location_rules::LoadOrFresh(*location);
    engine::Json built = engine::Json::array();
    // An entry holds a level and an entity id, both looked up in the authored data to get a name.
    // An entry whose level or id is not found there adds nothing, so "built" can be shorter than
    // the record.
    for (const EntitySaveData& entry : record.Data)
        if (const LocationLevel* level = location->FindLevel(entry.Level))
            for (const EntityData& data : level->_entityData)
                if (data._id == entry.EntityId) {
                    built.push_back(data._name);
                    break;
                }
    LocationNotification* badge = world->FindObjectOfType<LocationNotification>(true);
    engine::Json out = {{"location", location->Id()},
            {"level", location_rules::CurrentLevel(record)},
            {"built", built},
            {"complete", location_rules::IsLocationComplete(*location, record) &&
                             !location_rules::IsCanBuildLastLevel(*location, &record)},
            {"badge", badge && badge->IsShown()}};
    // While the meta scene is up: where the heroine stands in the shown world, and its plots.
    if (shown) {
        // This local hides the outer `world` pointer, which is why the next line asks for
        // World::Current() again.
        engine::Json world = {{"location", shown->GetLocation() ? shown->GetLocation()->Id() : ""}};
        if (auto* heroine = engine::World::Current()->FindObjectOfType<PlayerMetaController>()) {
            // Taken relative to the location, so moving the whole location does not change the
            // dump: heroine at (12, 0, 5) and location at (10, 0, 5) give (2, 0, 0).
            engine::Vec3 p = heroine->GetTransform().Position() - shown->GetTransform().Position();
            world["heroine"] = {p.x, p.y, p.z};
            world["plots"] = heroine->PlotCount();
        }
        engine::Json states = engine::Json::object();
        // The entity name is the key, so of two buildings with the same name the later one stays.
        // A building without a model is left out.
        for (BuildingComponent* b : shown->GetEntity().GetComponentsInChildren<BuildingComponent>(true))
            if (Builnding* model = b->GetBuilnding())
                states[b->GetEntity().Name()] = b->GetEntity().ActiveInHierarchy() ? engine::EnumName(model->GetState()) : "Hidden";
        world["buildings"] = states;
        out["world"] = world;
    }
    return out;
}

engine::Json NotificationsSection() {
    engine::Json out = engine::Json::array();
    for (const auto& s : engine::LocalNotifications::Instance().Pending())
        out.push_back({{"at", engine::LocalNotifications::IsoTime(s.notification.fireTime)},
                       {"text", s.notification.text}});
    return out;
}

const bool registered = [] {
    engine::StateDump::AddSection("meta", MetaSection);
    engine::StateDump::AddSection("notifications", NotificationsSection);
    return true;
}();

}  // namespace
}  // namespace game

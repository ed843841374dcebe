// The meta-game in the --state-out snapshot: the current location with what is built in it and
// whether the start screen's badge is lit; and the schedule of local notifications.
#include "engine/content/state_dump.h"
#include "engine/core/world.h"
#include "engine/platform/local_notifications.h"
#include "game/meta/location_component.h"
#include "game/meta/location_manager.h"
#include "game/meta/location_notification.h"

namespace game {
namespace {

engine::Json MetaSection() {
    engine::World* world = engine::World::Current();
    LocationManager* manager = world ? world->FindObjectOfType<LocationManager>(true) : nullptr;
    if (!manager) return nullptr;
    auto location = manager->FindLocation(manager->GetCurrentLocationId());
    if (!location) return nullptr;
    LocationSaveData record;
    LocationComponent* shown = world->FindObjectOfType<LocationComponent>();
    if (shown && shown->GetLocation() && shown->GetLocation()->Id() == location->Id()) record = shown->SaveData();
    else record = location_rules::LoadOrFresh(*location);
    engine::Json built = engine::Json::array();
    for (const EntitySaveData& entry : record.Data)
        if (const LocationLevel* level = location->FindLevel(entry.Level))
            for (const EntityData& data : level->_entityData)
                if (data._id == entry.EntityId) {
                    built.push_back(data._name);
                    break;
                }
    LocationNotification* badge = world->FindObjectOfType<LocationNotification>(true);
    return {{"location", location->Id()},
            {"level", location_rules::CurrentLevel(record)},
            {"built", built},
            {"complete", location_rules::IsLocationComplete(*location, record) &&
                             !location_rules::IsCanBuildLastLevel(*location, &record)},
            {"badge", badge && badge->IsShown()}};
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

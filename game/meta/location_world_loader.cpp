/*
 * Keeps one location world up in the meta scene. Awake shows the current location, and later calls
 * to Show swap the world by matching the location's id against the id found on each template's
 * root. Show then tells the new world whether another location follows and moves the player to its
 * spawn point.
 */
#include "game/meta/location_world_loader.h"

#include "engine/content/handlers.h"
#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "game/meta/location_component.h"
#include "game/meta/location_manager.h"

namespace game {

ENGINE_REGISTER_COMPONENT(LocationWorldLoader);

namespace {
std::string LocationIdOf(const engine::Template& world) {
    // The id stays empty when the root has no LocationComponent or that component has no location,
    // which is what CheckContent reports.
    std::string id;
    engine::ReadRootComponent<LocationComponent>(world, [&](const LocationComponent& c) {
        if (c.GetLocation()) id = c.GetLocation()->Id();
    });
    return id;
}
}  // namespace

void LocationWorldLoader::Reflect(engine::Fields& f) {
    f("_locationManager", _locationManager)("_worlds", _worlds)("_parent", _parent)("_player", _player);
}

void LocationWorldLoader::CheckContent(engine::ContentCheck& check) const {
    for (const auto& world : _worlds)
        if (world && LocationIdOf(*world).empty())
            check.Error("_worlds", "\"" + world->Path() + "\" has no LocationComponent with a location on its root");
}

void LocationWorldLoader::Awake() {
    ClaimInstance(this);
    if (!_locationManager) return;
    if (auto location = _locationManager->GetCurrentLocation()) Show(location);
}

const engine::Template* LocationWorldLoader::WorldOf(const std::string& locationId) const {
    for (const auto& world : _worlds)
        if (world && LocationIdOf(*world) == locationId) return world.get();
    return nullptr;
}

bool LocationWorldLoader::Show(const std::shared_ptr<const Location>& location) {
    if (!location) return false;
    // Asking for the world already up counts as success and neither rebuilds it nor moves the
    // player.
    if (_current && _current->GetLocation() && _current->GetLocation()->Id() == location->Id()) return true;
    const engine::Template* world = WorldOf(location->Id());
    // This test comes before the old world is removed, so a location without a template leaves the
    // present world standing.
    if (!world) {
        engine::Log::Error("the meta scene has no world for location \"" + location->Id() + "\"");
        return false;
    }
    if (LocationComponent* old = _current.Get()) {
        // Switched off first, so the old world is inactive before the new one is created, even if
        // its removal is carried out later.
        old->GetEntity().SetActive(false);
        engine::Destroy(&old->GetEntity());
    }
    engine::Entity* root = engine::Instantiate(*world, _parent ? _parent.Get() : &GetEntity());
    if (!root) return false;
    _current.Reset(root->GetComponent<LocationComponent>());
    if (_current && _locationManager) _current->SetNextLocationAvailable(_locationManager->IsNextLocationAvailable(location->Id()));
    engine::Transform* spawn = root->GetTransform().Find("Spawn");
    if (_player && spawn) {
        const engine::Vec3 p = spawn->Position();
        _player->GetTransform().SetPosition(p);
        // The body gets the same position as the transform, so that physics and the scene agree on
        // where the player stands.
        if (auto* body = _player->GetComponent<engine::Rigidbody>()) body->SetPosition(p);
    }
    return true;
}

}  // namespace game

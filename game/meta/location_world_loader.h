#pragma once
// Puts the world of the shown location into the meta scene: each location's world is a template
// whose root carries its LocationComponent. The heroine is placed at the world's "Spawn" point.
#include <memory>
#include <vector>

#include "engine/content/template.h"
#include "engine/core/component.h"
#include "engine/core/scene_singleton.h"
#include "game/meta/location.h"

namespace game {

class LocationComponent;
class LocationManager;

class LocationWorldLoader : public engine::Component, public engine::SceneSingleton<LocationWorldLoader> {
public:
    void Reflect(engine::Fields& f) override;  // "_locationManager", "_worlds", "_parent", "_player"

    // Replaces the world on show with that of `location`; false (error line) when no world template
    // belongs to it.
    bool Show(const std::shared_ptr<const Location>& location);
    LocationComponent* CurrentWorld() const { return _current.Get(); }

protected:
    void Awake() override;
    void CheckContent(engine::ContentCheck& check) const override;

private:
    const engine::Template* WorldOf(const std::string& locationId) const;

    engine::Ref<LocationManager> _locationManager;
    std::vector<std::shared_ptr<const engine::Template>> _worlds;
    engine::Ref<engine::Entity> _parent;
    engine::Ref<engine::Entity> _player;
    engine::Ref<LocationComponent> _current;
};

}  // namespace game

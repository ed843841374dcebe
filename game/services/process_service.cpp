/*
 * Keeps the entity of a service that won its singleton slot across scene loads, and deactivates
 * and destroys any other.
 */
#include "game/services/process_service.h"

#include "engine/core/world.h"

namespace game {

bool KeepForProcess(engine::Component& self, bool claimed) {
    engine::Entity& entity = self.GetEntity();
    if (!claimed) {
        entity.SetActive(false);
        engine::World::Get().Destroy(&entity);
        return false;
    }
    engine::World::Get().DontDestroyOnLoad(&entity);
    return true;
}

}  // namespace game

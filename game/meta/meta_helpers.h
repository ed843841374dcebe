#pragma once
// Small shared steps of the meta-game's components.
#include <memory>

#include "engine/core/entity.h"
#include "engine/core/object.h"

namespace game::meta {

// Switches an optional scene object on or off.
inline void SetActive(const engine::Ref<engine::Entity>& e, bool active) {
    if (e) e->SetActive(active);
}

}  // namespace game::meta

namespace game {
class Location;
namespace meta {
// Opens the location screen with this location as its data (none when null).
void OpenLocationPanel(const std::shared_ptr<const Location>& location);
}  // namespace meta
}  // namespace game

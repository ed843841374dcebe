/*
 * Shows and hides a panel by switching its entity, in routines that finish without waiting for
 * anything.
 */
#include "game/ui/panel.h"

#include "engine/content/registry.h"
#include "engine/core/entity.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Panel);

void Panel::Reflect(engine::Fields& f) { f("_id", _id); }

engine::Routine Panel::Show() {
    GetEntity().SetActive(true);
    co_return;
}

engine::Routine Panel::Hide() {
    GetEntity().SetActive(false);
    co_return;
}

}  // namespace game

/*
 * Registers the component and exposes its two state fields to content under fixed names.
 */
#include "game/core/tutorial_manager.h"

#include "engine/content/fields.h"
#include "engine/content/registry.h"

namespace game {

ENGINE_REGISTER_COMPONENT(TutorialManager);

void TutorialManager::Reflect(engine::Fields& f) { f("TutorialStateGame", TutorialStateGame)("WellFinish", WellFinish); }

}  // namespace game

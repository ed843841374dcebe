/*
 * Binds the public parts of a level cell to their content names and has no behaviour of its own,
 * leaving the fields for other code to use.
 */
#include "game/ui/level_panel_info.h"

#include "engine/anim/animator.h"
#include "engine/content/registry.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace game {

ENGINE_REGISTER_COMPONENT(LevelPanleInfo);

void LevelPanleInfo::Reflect(engine::Fields& f) {
    f("ImageLevel", ImageLevel)("OffSprite", OffSprite)("OnSprite", OnSprite)("TextLevel", TextLevel)(
        "Animator", Animator)("LeftLine", LeftLine)("RightLine", RightLine)("LevelPanelType", LevelPanelType);
}

}  // namespace game

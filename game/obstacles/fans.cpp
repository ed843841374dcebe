#include "game/obstacles/fans.h"

#include "engine/content/fields.h"
#include "engine/content/registry.h"
#include "game/core/vibration_config.h"

namespace game {

ENGINE_REGISTER_COMPONENT(FanFx);

void FanFx::Reflect(engine::Fields& f) {
    f("XSpeedAnimation", XSpeedAnimation)("ZSpeedAnimation", ZSpeedAnimation)(
        "XSpeedPositionAnimation", XSpeedPositionAnimation)("HeightAnimation", HeightAnimation)(
        "DirectionFanAnimation", DirectionFanAnimation)("VibrationConfigFan", VibrationConfigFan);
}

}  // namespace game

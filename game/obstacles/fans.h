#pragma once
// Fans. A side fan (FanObstacle) pushes her sideways while she is in its stream: the first fan adds
// a WindImpact to her, which pushes every physics step by the curves of her FanFx and goes once
// she has left every fan. A fan over the road (FanDownObstacle) picks, by her health, which of its
// two jumps acts: a light heroine is blown over, a middling one bounces off the air, a heavy one
// runs through.
#include <memory>

#include "engine/content/curve.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class Rigidbody;
}

namespace game {

class PlayerHandler;
class VibrationConfig;

// The heroine's fan curves.
class FanFx : public engine::Component {
public:
    // "XSpeedAnimation", "ZSpeedAnimation", "XSpeedPositionAnimation", "HeightAnimation",
    // "DirectionFanAnimation", "VibrationConfigFan"
    void Reflect(engine::Fields& f) override;

    engine::AnimationCurve XSpeedAnimation;          // push speed by her health
    engine::AnimationCurve ZSpeedAnimation;          // not read
    engine::AnimationCurve XSpeedPositionAnimation;  // push factor by her x toward the blown side
    engine::AnimationCurve HeightAnimation;          // height of a fan jump by her health
    engine::AnimationCurve DirectionFanAnimation;    // height profile of a fan jump over its progress
    std::shared_ptr<const VibrationConfig> VibrationConfigFan;
};

}  // namespace game

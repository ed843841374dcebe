#pragma once
// Draws a physics-driven figure smoothly between physics steps. Sits on a visual child of a body:
// after every physics step it notes where the body put the child and how fast it went; every
// frame, from LateUpdate until the frame is drawn, it places the child ahead of that point by the
// time elapsed since the step. A 144 Hz window then sees an even stride although the body moves
// only 50 times a second. After drawing the child goes back where the body carries it, so game
// logic in the next physics steps never sees the drawn offset.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class Rigidbody;
}

namespace game {

class SmoothFixedUpdate : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;

    engine::Ref<engine::Rigidbody> rb;  // the parent's body
    engine::Vec3 fixed_position{};      // where the child sat after the last physics step
    engine::Vec3 velocity{};            // its speed over that step

    // A jump larger than this in one step is a teleport (placement, respawn), not motion.
    static constexpr float MAX_STEP = 1.0f;

    // Where the child was drawn in the last frame (the camera follows it there).
    const engine::Vec3& DrawnPosition() const { return _drawn; }

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    engine::Routine SampleSteps();
    engine::Routine RestoreAfterDrawing();
    void Sample();
    engine::Vec3 RestPosition() const;

    engine::Vec3 _restLocal{};
    engine::Vec3 _drawn{};
    float _fixedTime = 0;  // game clock of the sampled step
    bool _sampled = false;
};

}  // namespace game

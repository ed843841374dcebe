#pragma once
// What the two timing gates share: an arrow swinging across a dial divided into sectors by marker
// needles. Angles are the local z angles of the arrow and the needles, read in -180..180.
#include <vector>

#include "engine/content/enum.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class Entity;
}

namespace game {

ENGINE_ENUM(ArrowState, None = 0, Left = 1, Right = 2)

// A local z angle of 0..360 read as -180..180.
float GateAngleOf(float localZ);
float GateAngle(const engine::Entity& e);
void SetGateAngle(engine::Entity& e, float degrees);
std::vector<float> MarkerAngles(const std::vector<engine::Ref<engine::Entity>>& markers);

// The sweep of an arrow, one step per rendered frame on real time (it runs while the game is
// paused): from +bounds to -bounds as t goes 0 -> 1, and back, one full sweep in 1 / speed seconds.
// `t` is the caller's and keeps its value when the sweep ends; `state` follows the direction. It
// ends at a turn back at t = 0 once `stop` answers true, else it goes round again.
struct GateSweep {
    engine::Ref<engine::Entity> arrow;
    float bounds = 60;
    float speed = 1;
    float* t = nullptr;
    ArrowState* state = nullptr;
    const bool* stop = nullptr;
};
engine::Routine SweepArrow(GateSweep sweep);

// The chosen sector's flash changes colour every 0.1 s of real time: resumes once `step` tenths of a
// second have passed since `start` (real clock), so six steps take 0.6 s however the frames fall.
engine::WaitUntil FlashStep(float start, int step);

}  // namespace game

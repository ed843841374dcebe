#pragma once
// An entity that rides a smooth path at a set speed (units per second in its position units),
// stopping at the end of an open path and going round a looped one. Its transform follows the path.
#include "engine/camera/smooth_path.h"

namespace engine {

class DollyCart : public Component {
public:
    void Reflect(Fields& f) override;

    Ref<SmoothPath> path;
    float speed = 0;
    float position = 0;
    PathUnits positionUnits = PathUnits::Distance;

    // Places the cart at `position` now (also done every frame).
    void SetCartPosition(float pos);

protected:
    void Start() override { SetCartPosition(position); }
    void Update() override;
};

}  // namespace engine

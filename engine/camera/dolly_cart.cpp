/*
 * Moves an entity along a path by adding speed times frame time to its position and placing its
 * transform there.
 */
#include "engine/camera/dolly_cart.h"

#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(DollyCart);

void DollyCart::Reflect(Fields& f) { f("path", path)("speed", speed)("position", position)("positionUnits", positionUnits); }

void DollyCart::Update() { SetCartPosition(position + speed * Time::DeltaTime()); }

void DollyCart::SetCartPosition(float pos) {
    if (!path) {
        position = pos;
        return;
    }
    // Storing the standardized value keeps position in range: on a loop of length 10, 10.5 becomes
    // 0.5.
    position = path->Standardize(pos, positionUnits);
    float p = path->ToPathUnits(position, positionUnits);
    GetTransform().SetPositionAndRotation(path->EvaluatePosition(p), path->EvaluateOrientation(p));
}

}  // namespace engine

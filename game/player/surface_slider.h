#pragma once
// Keeps the normal of the road under the heroine and projects directions onto that surface, so she
// follows slopes. The normal is refreshed during the first second of a contact and the first
// second after leaving one, and otherwise kept.
#include "engine/content/fields.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class Collider;
}

namespace game {

class SurfaceSlider : public engine::Component {
public:
    void Reflect(engine::Fields& f) override { f("_durationCollisionStay", _durationCollisionStay); }

    // The part of `forward` in the surface plane (unchanged before the first ground contact).
    engine::Vec3 Project(engine::Vec3 forward) const;
    engine::Vec3 Normal() const { return _normal; }
    void SetNormal(engine::Vec3 normal) { _normal = normal; }

protected:
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionStay(const engine::Collision& collision) override;
    void OnCollisionExit(const engine::Collision& collision) override;

private:
    bool CastDown(engine::Vec3 origin);
    engine::Vec3 ContactOrigin(const engine::Collision& collision) const;

    float _durationCollisionStay = 1;
    engine::Vec3 _normal{0, 0, 0};
    float _timeCollisionStay = 0;
    engine::Ref<engine::Collider> _lastCollision;
};

}  // namespace game

/*
 * Clears an object away after Impact: it is switched off at once when _isHide is set, otherwise
 * Update slides it towards its starting position plus _offset. An entity tagged "Enemy" can also
 * switch it off, in the hiding mode only.
 */
#include "game/obstacles/hide_object_obstacle.h"

#include "engine/content/registry.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"

namespace game {

ENGINE_REGISTER_COMPONENT(HideObjectObstacle);

void HideObjectObstacle::Reflect(engine::Fields& f) {
    f("_objectHide", _objectHide)("_isHide", _isHide)("_offset", _offset)("_speedHide", _speedHide)("IsDeath", _isDeath)(
        "_isDeactivation", _isDeactivation);
}

void HideObjectObstacle::Start() {
    if (_objectHide) _currentPosition = _objectHide->GetTransform().Position();
}

void HideObjectObstacle::Impact(int, PlayerHandler&) {
    _isDeactivation = true;
    if (_isHide && _objectHide) _objectHide->SetActive(false);
}

void HideObjectObstacle::Update() {
    if (!_isDeactivation || _isHide || !_objectHide) return;
    engine::Transform& t = _objectHide->GetTransform();
    // Measured from the position stored in Start, so the target stays put while the object moves.
    const engine::Vec3 target = _currentPosition + _offset;
    // Covers a share of what is left: at speed 2 and a 0.02 s frame, 4%, or 0.48 of the first 12
    // units.
    t.SetPosition(engine::Math::Lerp(t.Position(), target, engine::Time::DeltaTime() * _speedHide));
}

void HideObjectObstacle::OnTriggerEnter(engine::Collider& other) {
    if (other.GetEntity().CompareTag("Enemy") && _isHide && _objectHide) _objectHide->SetActive(false);
}

}  // namespace game

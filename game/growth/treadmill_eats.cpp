/*
 * Spawns path carts with food on a timer, scrolls the belt texture and destroys carts that enter
 * its trigger. Update decides when the entry at indexEat is due; Spawn creates it, moves the index
 * on and restarts the timer. Food is created as a child of its cart, so both leave together.
 */
#include "game/growth/treadmill_eats.h"

#include "engine/camera/dolly_cart.h"
#include "engine/content/registry.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"

namespace game {

ENGINE_REGISTER_COMPONENT(TreadmillEats);

namespace {
constexpr const char* BELT_TEXTURE = "_Texture";
}

void TreadmillEats::Reflect(engine::Fields& f) {
    f("_eatsObject", _eatsObject)("_dollyCart", _dollyCart)("rend", rend)("start", start)("end", end)(
        "speed", speed)("speedEat", speedEat)("isActive", isActive);
}

void TreadmillEats::Start() {
    Activate();
    ScrollTexture();
    _timeGenerate = engine::Time::TimeSinceStart();
}

void TreadmillEats::Activate() {
    if (isActive) return;
    _timeGenerate = engine::Time::TimeSinceStart();
    isActive = true;
}

void TreadmillEats::Update() {
    if (!isActive) return;
    if (!_eatsObject.empty()) {
        if (indexEat >= static_cast<int>(_eatsObject.size())) indexEat = 0;
        const float since = engine::Time::TimeSinceStart() - _timeGenerate;
        // The delay belongs to the entry about to spawn, and the very first one skips it: with
        // durations 1 and 2, the first comes at once, the second after more than 2 s, then the
        // first again after more than 1 s.
        if (_isFirst || since > _eatsObject[indexEat].Duration) Spawn();
    }
    ScrollTexture();
}

void TreadmillEats::Spawn() {
    _isFirst = false;
    const EatsGenerateInfo& entry = _eatsObject[indexEat];
    // Needs a non-empty list, which Update checks. Index and timer advance before the early
    // returns, so an entry that yields no cart still uses up its turn instead of being retried
    // each frame.
    indexEat = (indexEat + 1) % static_cast<int>(_eatsObject.size());
    _timeGenerate = engine::Time::TimeSinceStart();
    if (!_dollyCart) return;
    engine::Transform* parent = GetTransform().Parent();
    engine::Entity* cart = engine::Instantiate(*_dollyCart, parent ? &parent->GetEntity() : nullptr);
    if (!cart) return;
    if (auto* dolly = cart->GetComponent<engine::DollyCart>()) {
        dolly->speed = speedEat;
        if (!dolly->path) dolly->path = Path();
    }
    if (entry.Eat) engine::Instantiate(*entry.Eat, cart->GetTransform().Position(), cart->GetTransform().Rotation(), cart);
}

// The belt's path: on the treadmill itself, else in the segment around it.
engine::SmoothPath* TreadmillEats::Path() const {
    if (auto* path = GetComponentInChildren<engine::SmoothPath>()) return path;
    engine::Transform* parent = GetTransform().Parent();
    return parent ? parent->GetEntity().GetComponentInChildren<engine::SmoothPath>() : nullptr;
}

void TreadmillEats::ScrollTexture() {
    t += engine::Time::DeltaTime() * speed;
    if (!rend) return;
    if (auto material = rend->GetMaterial()) material->SetTextureOffset(BELT_TEXTURE, {0.0f, t});
}

void TreadmillEats::OnTriggerEnter(engine::Collider& other) {
    engine::Entity* cart = nullptr;
    // The collider may sit on a child of the cart, so the cart is sought through the attached body
    // and then up the parents.
    if (engine::Rigidbody* body = other.AttachedRigidbody())
        if (body->GetComponent<engine::DollyCart>()) cart = &body->GetEntity();
    if (!cart)
        if (auto* dolly = other.GetComponentInParent<engine::DollyCart>()) cart = &dolly->GetEntity();
    if (cart) engine::World::Get().Destroy(cart);
}

}  // namespace game

/*
 * Moves decorative props by sine waves and a steady spin, and stops that work while nobody can see
 * them. VisibleMeshObject turns the renderer's visibility signals into its own two events, and
 * Floating_FX flips _isUpdate on them, which is the one switch Update looks at. In a world that
 * draws no interface neither component subscribes and the switch stays off.
 */
#include "game/core/scenery/floating_fx.h"

#include <cmath>

#include "engine/content/fields.h"
#include "engine/content/handlers.h"
#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/renderer.h"

namespace game {

ENGINE_REGISTER_COMPONENT(VisibleMeshObject);
ENGINE_REGISTER_COMPONENT(Floating_FX);

namespace {
constexpr float kPi = engine::Math::PI;
}

namespace {
// A world whose frames nobody sees: what only shows is left still, and nobody asks what is in view.
bool Unseen() { return !engine::World::Get().Options().drawInterface; }
}  // namespace

void VisibleMeshObject::Awake() {
    engine::Renderer* renderer = GetComponent<engine::Renderer>();
    if (!renderer || Unseen()) return;
    Listen(renderer->becameVisible, [this] { OnVisibleObject.Raise(); });
    Listen(renderer->becameInvisible, [this] { OnInvisibleObject.Raise(); });
}

bool VisibleMeshObject::IsVisible() const {
    const engine::Renderer* renderer = GetComponent<engine::Renderer>();
    return renderer && renderer->IsVisible();
}

void VisibleMeshObject::CheckContent(engine::ContentCheck& check) const {
    if (!GetComponent<engine::Renderer>()) check.Error("type", "needs a renderer on its entity to see");
}

void Floating_FX::Reflect(engine::Fields& f) {
    f("isSync", isSync)("p1", p1)("p2", p2)("timeOffset", timeOffset)("speedFloat", speedFloat)("speedRot", speedRot)(
        "_visibleMeshObject", _visibleMeshObject)("_isUpdate", _isUpdate);
}

void Floating_FX::Start() {
    if (!_visibleMeshObject) _visibleMeshObject = GetComponentInChildren<VisibleMeshObject>(true);
    // An unsynchronised prop replaces its authored timeOffset with a random phase somewhere in one
    // full wave.
    if (!isSync) timeOffset = engine::Random::Range(0.0f, 2 * kPi);
    if (Unseen()) {
        _isUpdate = false;
        return;
    }
    if (VisibleMeshObject* visible = _visibleMeshObject.Get()) {
        Listen(visible->OnVisibleObject, &Floating_FX::OnVisibleObject);
        Listen(visible->OnInvisibleObject, &Floating_FX::OnInvisibleObject);
        // The events report changes only, so the present state has to be read once here; otherwise
        // a prop already in view would stand still until it left and came back.
        _isUpdate = visible->IsVisible();
    } else {
        _isUpdate = true;
    }
}

void Floating_FX::Update() {
    if (!_isUpdate) return;
    // The phase comes from the clock and is not accumulated, so a prop that was out of view
    // rejoins its synchronised neighbours in step. At speedFloat 4 one bob takes 2π/4, about 1.57
    // seconds.
    const float tau = engine::Time::TimeSinceStart() * speedFloat + timeOffset;
    if (engine::Entity* bob = p1.Get()) {
        engine::Transform& t = bob->GetTransform();
        t.SetLocalPosition(engine::Math::Up * (0.2f * std::sin(tau)));
        // The two tilts run a quarter wave apart, so the prop leans round in a circle: at tau =
        // π/4 x is at its full 6 degrees while z is 0.
        t.SetLocalEulerAngles({6 * std::sin(tau + kPi / 4), 0, 6 * std::sin(tau + 3 * kPi / 4)});
    }
    if (engine::Entity* spin = p2.Get())
        spin->GetTransform().Rotate({0, 100 * speedRot * engine::Time::DeltaTime(), 0}, engine::Space::Self);
}

}  // namespace game

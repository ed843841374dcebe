/*
 * Breaks two kinds of glass. The vertical pane prepares a flight for each shard in Start, and
 * ToGlassBreak starts a routine that swaps the whole pane for the shards and moves them frame by
 * frame. The floor pane is driven from outside: FloorGlassObstacle::Impact hands Glass her entity
 * and weight, Glass::Update tilts or drops the pieces around her, and Deactivation takes her away
 * again. GlassSolver can stand in for her by putting its own entity in the player field.
 */
#include "game/obstacles/glass.h"

#include <algorithm>
#include <cmath>

#include "engine/content/registry.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "game/core/game_events.h"
#include "game/core/utils.h"
#include "game/player/player_handler.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Glass_Vertical);
ENGINE_REGISTER_COMPONENT(Glass);
ENGINE_REGISTER_COMPONENT(GlassSolver);
ENGINE_REGISTER_COMPONENT(FloorGlassObstacle);

// ---- Vertical pane ---------------------------------------------------------------------------

void Glass_Vertical::Reflect(engine::Fields& f) {
    f("pieces", pieces)("glass", glass)("GlassFX", GlassFX)("x", x)("piesesList", piesesList);
}

void Glass_Vertical::Start() {
    if (glass) glass->SetActive(true);
    if (pieces) pieces->SetActive(false);
    const engine::Transform& pane = GetTransform();
    // A point one unit behind the pane: directions drawn from it through the shards spread
    // outwards and forwards.
    const engine::Vec3 behind = pane.Position() - pane.Forward();
    velocity.clear();
    velocityAngular.clear();
    gravityFall.clear();
    distMask.clear();
    _scales.clear();
    for (const auto& renderer : piesesList) {
        // An empty slot still gets an entry in each array, so that index i means the same shard in
        // all of them.
        const engine::Vec3 at = renderer ? renderer->GetTransform().Position() : pane.Position();
        _scales.push_back(renderer ? renderer->GetTransform().LocalScale() : engine::Vec3{1, 1, 1});
        // A unit direction; the difference in speed comes from distMask, which is 0.5 for a shard
        // 3 away and 0 from 6 on.
        velocity.push_back(engine::Math::Normalized(at - behind));
        gravityFall.push_back(0);
        velocityAngular.push_back({engine::Random::Range(-30.0f, 0.0f), engine::Random::Range(-10.0f, 10.0f),
                                   engine::Random::Range(-10.0f, 10.0f)});
        // Shards near the pane fly, the nearer the faster; none further than 6 away moves.
        distMask.push_back(engine::Math::Clamp01((6 - engine::Math::Distance(at, pane.Position())) / 6));
    }
}

void Glass_Vertical::ToGlassBreak(float playerX) {
    if (_isBroken) return;
    _isBroken = true;
    // Listeners hear of the break at once, while the swap to the shards waits for the end of the
    // frame.
    GameEvents::OnGlassBreak.Raise(*this);
    x = playerX;
    StartRoutine(Shatter());
    if (pieces) pieces->GetTransform().SetLocalEulerAngles({0, static_cast<float>(engine::Random::Range(0, 2)), 0});
}

engine::Routine Glass_Vertical::Shatter() {
    co_await engine::EndOfFrame{};
    if (glass) glass->SetActive(false);
    if (pieces) pieces->SetActive(true);
    const engine::Vec3 right = GetTransform().Right();
    if (auto* fx = GlassFX.Get()) {
        // The effect is shifted from where it was placed, whereas the shards' parent below has its
        // local position replaced.
        fx->GetTransform().SetLocalPosition(fx->GetTransform().LocalPosition() + right * x);
        fx->Play();
    }
    if (pieces) pieces->GetTransform().SetLocalPosition(right * x);
    float t = 0;
    while (t < 1) {
        const float dt = engine::Time::DeltaTime();
        // Full size up to t = 0.5, then down to nothing: at t = 0.75 the shards are at half their
        // scale.
        const float size = engine::Math::Clamp01(UtilsClass::Remap(t, 0.5f, 1, 1, 0));
        // The second bound keeps the loop inside the arrays should the list be longer than it was
        // in Start.
        for (std::size_t i = 0; i < piesesList.size() && i < velocity.size(); ++i) {
            engine::MeshRenderer* piece = piesesList[i].Get();
            if (!piece) continue;
            engine::Transform& p = piece->GetTransform();
            gravityFall[i] += dt * (-0.098f * 2);
            // distMask scales flight, fall and spin alike, so a shard with 0 stays in place and
            // only shrinks.
            p.Translate(velocity[i] * 20.0f * dt * distMask[i] + engine::Math::Up * gravityFall[i] * distMask[i],
                        engine::Space::World);
            p.Rotate(velocityAngular[i] * 20.0f * dt * distMask[i], engine::Space::Self);
            p.SetLocalScale(_scales[i] * size);
        }
        // Progress runs at twice real time, so the flight lasts half a second.
        t += 2 * dt;
        co_await engine::EndOfFrame{};
    }
    if (pieces) pieces->SetActive(false);
}

// ---- Floor pane ------------------------------------------------------------------------------

namespace {
// Walks the whole tree below t, t included, taking each parent before its children; pieces nested
// under other pieces are collected too.
void CollectPieces(engine::Transform& t, std::vector<engine::Ref<engine::Entity>>& out) {
    if (t.GetEntity().Name() == "piece") out.emplace_back(&t.GetEntity());
    for (std::size_t i = 0; i < t.ChildCount(); ++i) CollectPieces(t.GetChild(i), out);
}

float HorizontalDistance(engine::Vec2 a, engine::Vec2 b) { return glm::length(a - b); }
}  // namespace

void Glass::Reflect(engine::Fields& f) {
    f("_weightRange", _weightRange)("_isDestroyed", _isDestroyed)("maxRad", maxRad)("_maxBreak", _maxBreak)(
        "_timeDuration", _timeDuration);
}

int Glass::CrackLevel(const std::vector<int>& weightRange, int weight) {
    // The order of the thresholds does not matter. For 10, 20 and 30 a weight of 25 reaches two
    // and gives 1; an empty list gives -1.
    return static_cast<int>(std::count_if(weightRange.begin(), weightRange.end(), [&](int w) { return weight >= w; })) - 1;
}

void Glass::Start() {
    pieses.clear();
    CollectPieces(GetTransform(), pieses);
    // Piece i owns entry i of each of these arrays, so they must grow together.
    for (std::size_t i = 0; i < pieses.size(); ++i) {
        randPiesesRot.push_back({engine::Random::Range(-1.0f, 1.0f), engine::Random::Range(-1.0f, 1.0f),
                                 engine::Random::Range(-1.0f, 1.0f)});
        level.push_back(0);
        speed.push_back(0);
        velocityAngular.push_back({engine::Random::Range(-20.0f, 0.0f), engine::Random::Range(-10.0f, 10.0f),
                                   engine::Random::Range(-10.0f, 10.0f)});
    }
}

// Moves one piece by one frame. Its speed carries over between calls and also scales the spin, so
// a piece starts turning slowly and tumbles faster as it drops.
void Glass::Fall(std::size_t i) {
    engine::Entity* piece = pieses[i].Get();
    if (!piece) return;
    const float dt = engine::Time::DeltaTime();
    speed[i] += engine::Time::FixedDeltaTime() * 12.8f;
    piece->GetTransform().Translate(-engine::Math::Up * speed[i] * dt, engine::Space::World);
    piece->GetTransform().Rotate(velocityAngular[i] * speed[i] * dt, engine::Space::Self);
}

void Glass::Update() {
    engine::Entity* her = player.Get();
    if (!her) {
        // After she has gone, a collapse already begun runs on for _timeDuration from the last
        // stamp, and now all pieces fall, however far they were from her.
        if (_isBreaking && engine::Time::TimeSinceStart() - _time < _timeDuration)
            for (std::size_t i = 0; i < pieses.size(); ++i) Fall(i);
        return;
    }
    const engine::Vec3 at = her->GetTransform().Position();
    // The second component holds world z, taken one unit ahead of her position.
    const engine::Vec2 feet{at.x, at.z + 1};
    const auto distanceTo = [&](std::size_t i) {
        const engine::Vec3 p = pieses[i] ? pieses[i]->GetTransform().Position() : engine::Vec3{0, 0, 0};
        return HorizontalDistance(feet, {p.x, p.z});
    };
    for (std::size_t i = 0; i < pieses.size(); ++i) {
        engine::Entity* piece = pieses[i].Get();
        if (!piece) continue;
        const float b = distanceTo(i);
        const int k = CrackLevel(_weightRange, weightPlayer);
        fractureMagnitude = k;
        // Nothing resets _isBreaking, so a collapse goes on even if her weight drops. With
        // _maxBreak at 5 it takes six thresholds reached to start one.
        if ((k == _maxBreak || _isBreaking) && _isDestroyed) {
            _time = engine::Time::TimeSinceStart();
            _isBreaking = true;
            radFall += 0.2f * engine::Time::FixedDeltaTime();
            // The radius widens while she is on the pane, so the pieces nearest her go first.
            if (radFall > b) Fall(i);
        } else if (b < maxRad * static_cast<float>(k) / static_cast<float>(_maxBreak)) {
            // With maxRad 4, level 3 and _maxBreak 5 the cracks reach 2.4 out; a piece at distance
            // 1 gets c = 0.75 and a tilt level of 4.5.
            const float c = ExtensionMethods::Remap(b, 0, maxRad, 1, 0);
            // Keeping the maximum means a piece never settles back when she walks away from it.
            level[i] = std::max(level[i], 2 * c * static_cast<float>(fractureMagnitude));
            piece->GetTransform().SetLocalEulerAngles(
                {randPiesesRot[i].x * level[i], level[i], randPiesesRot[i].z * level[i]});
        }
    }
    // Happens once, on the first update with her on the pane. It must follow the loop above, which
    // sets the crack level used here.
    if (!isBrocken) {
        isBrocken = true;
        // Below the first threshold there is no crack to lay (a negative level would tilt the
        // pieces the other way).
        const float crack = static_cast<float>(std::max(fractureMagnitude, 0));
        for (std::size_t i = 0; i < pieses.size(); ++i) {
            if (!pieses[i]) continue;
            const float e = ExtensionMethods::Remap(distanceTo(i), 0, 6, 1, 0);
            pieses[i]->GetTransform().SetLocalEulerAngles(randPiesesRot[i] * e * 2.0f * crack);
        }
    }
}

void GlassSolver::Reflect(engine::Fields& f) { f("fractureMagnitude", fractureMagnitude); }

void GlassSolver::OnTriggerEnter(engine::Collider& other) {
    if (auto* entered = other.GetEntity().GetComponent<Glass>()) {
        glass = entered;
        // Glass::Update now measures its distances from this entity.
        entered->player = &GetEntity();
    }
}

void GlassSolver::Update() {
    fractureMagnitude = engine::Math::Clamp(fractureMagnitude, 0, 5);
    // Only a change is passed on to the glass.
    if (fractureMagnitude == fractureMagnitudeOld) return;
    fractureMagnitudeOld = fractureMagnitude;
    if (auto* g = glass.Get()) g->fractureMagnitude = fractureMagnitude;
}

void FloorGlassObstacle::Reflect(engine::Fields& f) {
    f("_glass", _glass)("_colliderFloor", _colliderFloor)("_maxWeight", _maxWeight)("IsDeath", _isDeath);
}

void FloorGlassObstacle::Start() {
    if (auto* g = _glass.Get()) g->SetMaxBreakGlass(_maxWeight);
}

void FloorGlassObstacle::Impact(int weight, PlayerHandler& player) {
    // Setting the player is what wakes Glass::Update; a repeated call just refreshes the weight.
    if (auto* g = _glass.Get()) {
        g->weightPlayer = weight;
        g->player = &player.GetEntity();
    }
    // The collider gives way by _maxWeight, the pieces by the thresholds of Glass, so the two have
    // to be set to agree in content.
    if (weight >= _maxWeight) {
        if (auto* floor = _colliderFloor.Get()) floor->SetEnabled(false);
        // Growing on it re-runs this: the floor is heard giving way once.
        if (!_givenWay) GameEvents::OnGlassBreak.Raise(*this);
        _givenWay = true;
    }
    _isDeath = false;
}

void FloorGlassObstacle::Deactivation() {
    // Without a player Glass stops cracking and only finishes a collapse already under way.
    if (auto* g = _glass.Get()) g->player.Reset();
}

}  // namespace game

/*
 * Obstacles that answer the player's impact by comparing her weight with a threshold, plus a
 * trigger that limits her sideways range. Glass and iron walls report the outcome through their
 * death flag, while the brick wall returns an InfoWall holding her end point. Iron and brick walls
 * share BreakOff, which scatters the pieces, switches the part off and raises OnWallBreak. The
 * iron wall also keeps state between impacts: a punch cooldown and a count of remaining hits, both
 * read again in Update or the next Impact.
 */
#include "game/obstacles/walls.h"

#include <cmath>

#include "engine/content/registry.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/render/particle_system.h"
#include "game/core/game_assets.h"
#include "game/core/game_events.h"
#include "game/core/scheduling.h"
#include "game/core/vibration_config.h"
#include "game/obstacles/debris.h"
#include "game/obstacles/glass.h"
#include "game/player/player_animations.h"
#include "game/player/player_handler.h"

namespace game {

ENGINE_REGISTER_COMPONENT(WallGlassObstacle);
ENGINE_REGISTER_COMPONENT(WallIronObstacle);
ENGINE_REGISTER_COMPONENT(ChunkWellObstacle);
ENGINE_REGISTER_COMPONENT(VerticalWallObstacle);
ENGINE_REGISTER_COMPONENT(BrickSliceComponent);

namespace {
// How long the wall-hit effect is kept after it is played.
constexpr float kHitEffectLifetime = 2;

void Play(PlayerHandler& player, AnimationState state) {
    if (auto* animations = player.ToPlayerAnimations()) animations->PlayAnimation(state);
}

// Switches an obstacle's part off, scattering its pieces away from her when it has any.
void BreakOff(engine::Component& wall, engine::Entity& part, const PlayerHandler& player) {
    // The pieces are thrown before the part is switched off, and the event comes last, so a
    // listener run by it finds the part already inactive.
    if (auto* pieces = part.GetComponent<BreakPieces>()) pieces->Break(player.GetTransform().Position());
    part.SetActive(false);
    GameEvents::OnWallBreak.Raise(wall);
}
}  // namespace

// ---- Glass pane ------------------------------------------------------------------------------

void WallGlassObstacle::Reflect(engine::Fields& f) {
    f("_breakingMin", _breakingMin)("_glassGO", _glassGO)("IsDeath", _isDeath);
}

void WallGlassObstacle::Start() { _glassVertical = GetComponent<Glass_Vertical>(); }

void WallGlassObstacle::Impact(int weight, PlayerHandler& player) {
    Glass_Vertical* pane = _glassVertical.Get();
    // A pane that has already shattered is no longer there to stop her.
    if (pane && pane->IsBroken()) {
        // An earlier light hit may have left the flag true, so it has to be cleared here as well.
        _isDeath = false;
        return;
    }
    // The threshold itself is enough to break through: with the default of 4, weight 3 is deadly
    // and weight 4 shatters the pane.
    if (weight < _breakingMin) {
        _isDeath = true;
        Play(player, AnimationState::HitFall);
        return;
    }
    Play(player, AnimationState::PunchinWall);
    // The value is signed: player at x 1.5 and wall at x 1 gives 0.5, and a player on the other
    // side gives a negative number.
    if (pane) pane->ToGlassBreak(player.GetTransform().Position().x - GetTransform().Position().x);
    _isDeath = false;
}

// ---- Iron wall -------------------------------------------------------------------------------

void WallIronObstacle::Reflect(engine::Fields& f) {
    f("_offsetFx", _offsetFx)("_breakingMin", _breakingMin)("_punchDuration", _punchDuration)("_isDeactive", _isDeactive)(
        "_countBreak", _countBreak)("_vibrationConfigPunch", _vibrationConfigPunch)("IsDeath", _isDeath)(
        "_openOffset", _openOffset)("_speedOpen", _speedOpen);
}

// An impact is ignored while the wall is off, while a punch is still cooling down, or once a wall
// with `_isDeactive` has no hits left. Such a wall authored with a count of zero therefore ignores
// impacts from the start. Otherwise weight decides between breaking the wall and being punched
// back, and both clear the death flag.
void WallIronObstacle::Impact(int weight, PlayerHandler& player) {
    // Broken, it is gone: growing inside its trigger does not break it again.
    if (!GetEntity().ActiveSelf() || _isPunch || (_isDeactive && _countBreak <= 0)) return;
    if (weight >= _breakingMin) {
        _isDeath = false;
        BreakOff(*this, GetEntity(), player);
        return;
    }
    if (_vibrationConfigPunch) _vibrationConfigPunch->Vibrate();
    PlayHitEffect(player);
    _isDeath = false;
    // While this is set further impacts return early, so staying in contact costs one hit rather
    // than one per call. Update clears it after `_punchDuration`.
    _isPunch = true;
    _timdePunch = engine::Time::TimeSinceStart();
    const engine::Vec3 d = engine::Math::Normalized(player.GetTransform().Position() - GetTransform().Position());
    // Only the sign of d.z matters, so standing off to one side does not tilt the punch. Player at
    // z 8 and wall at z 10 gives a negative d.z, which passes Forward.
    player.PunchPlayer(d.z >= 0 ? -engine::Math::Forward : engine::Math::Forward);
    // With `_isDeactive` and a count of 2, the first hit leaves 1 and the second leaves 0 and
    // starts the opening. Without `_isDeactive` the count may run below zero with no effect here.
    --_countBreak;
    if (_isDeactive && _countBreak <= 0) {
        _isOpening = true;
        // Taken once as opening begins, because Update moves the wall and needs a target that
        // stays put.
        _closedPosition = GetTransform().Position();
    }
}

void WallIronObstacle::PlayHitEffect(const PlayerHandler& player) const {
    GameAssets* assets = GameAssets::Instance();
    if (!assets || !assets->HitWall) return;
    const engine::Vec3 wall = GetTransform().Position();
    // The effect appears at her x but at the wall's own height and depth, each shifted by
    // `_offsetFx`.
    const engine::Vec3 at{player.GetTransform().Position().x + _offsetFx.x, wall.y + _offsetFx.y, wall.z + _offsetFx.z};
    // The effect becomes a sibling of the wall, not its child, so it does not ride along when the
    // wall lifts.
    engine::Entity* parent = GetTransform().Parent() ? &GetTransform().Parent()->GetEntity() : nullptr;
    engine::Entity* effect = engine::Instantiate(*assets->HitWall, at, engine::Quat{1, 0, 0, 0}, parent);
    if (!effect) return;
    if (auto* particles = effect->GetComponent<engine::ParticleSystem>()) {
        particles->Clear();
        particles->Play();
    }
    // The effect can be destroyed before the timer fires, so the callback holds a Ref and tests it
    // instead of keeping the raw pointer.
    engine::Ref<engine::Entity> spent(effect);
    FunctionTimer::Create([spent] { if (spent) engine::World::Get().Destroy(spent.Get()); }, kHitEffectLifetime);
}

void WallIronObstacle::Update() {
    if (_isPunch && engine::Time::TimeSinceStart() - _timdePunch > _punchDuration) _isPunch = false;
    if (!_isOpening) return;
    engine::Transform& t = GetTransform();
    // At a 0.02 s frame and speed 3 this is 0.06, so 6% of the remaining way is covered and the
    // lift slows as it nears the top.
    const float share = engine::Time::DeltaTime() * _speedOpen;
    t.SetPosition(engine::Math::Lerp(t.Position(), _closedPosition + _openOffset, share));
}

// ---- Brick wall ------------------------------------------------------------------------------

void ChunkWellObstacle::Reflect(engine::Fields& f) {
    f("_endPoint", _endPoint)("_breakMin", _breakMin)("_punchWell", _punchWell)("_player", _player)("IsDeath", _isDeath);
}

// Each path returns the same end point and damage; weight only decides how much of the wall
// disappears.
InfoWall ChunkWellObstacle::Impact(PlayerHandler& player) {
    InfoWall info;
    // Without an end point the wall's own position stands in.
    info.PositionEnd = _endPoint ? _endPoint->GetTransform().Position() : GetTransform().Position();
    info.IsDamage = true;
    engine::Entity* part = _punchWell.Get();
    if (!part || !part->ActiveSelf()) return info;
    // Meeting the threshold is enough, so with the default of 0 any non-negative weight takes the
    // whole part out.
    if (player.GetWeight() >= static_cast<float>(_breakMin)) {
        BreakOff(*this, *part, player);
        return info;
    }
    // Too light to take the middle out: she only knocks out the bricks in her own way.
    const auto* bricks = part->GetComponent<BrickSliceComponent>();
    auto* pieces = part->GetComponent<BreakPieces>();
    if (!bricks) return info;
    const engine::Vec3 her = player.GetTransform().Position();
    bool knocked = false;
    for (const auto& slice : bricks->ChildBrickSlice()) {
        engine::MeshCollider* brick = slice.Get();
        // Bricks knocked out by an earlier impact are inactive and skipped, so they are not thrown
        // twice.
        if (!brick || !brick->GetEntity().ActiveSelf()) continue;
        const engine::Vec3 at = brick->GetTransform().Position();
        // With her at x 0.5, y 0, a brick at x 1.0, y 1.5 goes, while one at y 2.5 or x 1.3 stays.
        // Height has no lower limit, so bricks below her feet go too.
        if (std::fabs(at.x - her.x) > HOLE_HALF_WIDTH || at.y - her.y > HOLE_HEIGHT) continue;
        brick->GetEntity().SetActive(false);
        if (pieces) pieces->Throw(at, her);
        knocked = true;
    }
    // One event per impact, however many bricks fell. The heavy path has already returned, with
    // BreakOff raising its own.
    if (knocked) GameEvents::OnWallBreak.Raise(*this);
    return info;
}

// ---- Wall along the road ---------------------------------------------------------------------

void VerticalWallObstacle::Reflect(engine::Fields& f) {
    f("_clampPlayer", _clampPlayer)("_clampCenterPlayer", _clampCenterPlayer)("_clampAnother", _clampAnother);
}

void VerticalWallObstacle::OnTriggerEnter(engine::Collider& other) {
    PlayerHandler* player = PlayerHandler::Of(other);
    if (!player) return;
    // The lane is chosen once, on entry, and only the y of `_clampPlayer` is read. With the
    // defaults, x 1.5 gets the range 1.98 to 3.6, and x 0.92 or less gets -0.35 to 0.66.
    const bool otherSide = player->GetTransform().Position().x > _clampPlayer.y;
    player->OnClampVerticalWell.Raise(true, otherSide ? _clampAnother : _clampCenterPlayer);
}

void VerticalWallObstacle::OnTriggerExit(engine::Collider& other) {
    if (PlayerHandler* player = PlayerHandler::Of(other)) player->OnClampVerticalWell.Raise(false, {0, 0});
}

void BrickSliceComponent::Start() {
    // Clearing first keeps a repeated Start from listing bricks twice. Until Start has run the
    // list is empty and a light impact removes nothing.
    _childBrickSlice.clear();
    engine::Transform& t = GetTransform();
    for (std::size_t i = 0; i < t.ChildCount(); ++i)
        if (auto* collider = t.GetChild(i).GetEntity().GetComponent<engine::MeshCollider>()) _childBrickSlice.push_back(collider);
}

}  // namespace game

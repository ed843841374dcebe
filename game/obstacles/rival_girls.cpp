/*
 * Contact with a rival girl is turned into an optional fight answer for the caller, while her own
 * animation, effects and vibration are started here. The bump girl settles her looks in Start and
 * decides one bump by weight, with delayed timers for what follows. The punch girl is driven by
 * FixedUpdate: ActivateGirl starts her run, Impact stops it, and SetPlayer tells her whom to face.
 * Two small trigger components look up their girl among their parents and forward contacts to her.
 */
#include "game/obstacles/rival_girls.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/content/fields.h"
#include "engine/content/registry.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/body_mesh.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/core/scenery/send_game_command.h"
#include "game/core/scenery/simple_activation.h"
#include "game/core/scenery/simple_transformer.h"
#include "game/core/scheduling.h"
#include "game/growth/ass_grow2.h"
#include "game/obstacles/obstacle_fx.h"
#include "game/player/player_handler.h"
#include "game/player/surface_slider.h"

namespace game {

ENGINE_REGISTER_COMPONENT(GirlAssObstacle);
ENGINE_REGISTER_COMPONENT(GirlTrigger);
ENGINE_REGISTER_COMPONENT(GirlPunchObstacle);
ENGINE_REGISTER_COMPONENT(GirlPunchLookAtPlayer);

namespace {
const char* const kDance = "Jiggle_SexyDance";
constexpr float kDanceFade = 0.5f;       // seconds
constexpr float kFxOffset = 1.1f;        // the bump effect sits this far toward the point of contact
constexpr float kFxDelayWin = 0.1f;      // the rival wins: her effect comes after this
constexpr float kFxDelayLose = 0.08f;    // the heroine wins

// Falls back to the player's own position when no hips transform is available.
engine::Vec3 HeroineHips(const PlayerHandler& player) {
    const engine::Transform* hips = player.RootHipsPlayer();
    return hips ? hips->Position() : player.GetTransform().Position();
}
}  // namespace

// ---- GirlAssObstacle ---------------------------------------------------------------------------

void GirlAssObstacle::Reflect(engine::Fields& f) {
    f("_skinnedMeshRenderer", _skinnedMeshRenderer)("_skinList", _skinList)("_hairList", _hairList)(
        "_isRandomHair", _isRandomHair)("_isRandomBody", _isRandomBody)("_isCrossFadeAnim", _isCrossFadeAnim)(
        "_durationPlayAnim", _durationPlayAnim)("_assSize", _assSize)("_minAssSize", _minAssSize)(
        "_fxFight", _fxFight)("_virationGirl", _virationGirl);
}

void GirlAssObstacle::Awake() {
    _animator = GetComponentInChildren<engine::Animator>(true);
    _rigidbody = GetComponentInChildren<engine::Rigidbody>(true);
    _assGrow2 = GetComponentInChildren<AssGrow2>(true);
}

void GirlAssObstacle::Start() {
    // The figure builds its body and hair when it wakes, after this component may have.
    engine::BodyFigure* figure = GetComponentInChildren<engine::BodyFigure>(true);
    // The figure only fills in what content left unset; an assigned renderer or hair list is kept.
    if (!_skinnedMeshRenderer && figure) _skinnedMeshRenderer = figure->Body();
    if (_hairList.empty() && figure)
        for (int k = 0; k < engine::HairStyleCount; ++k)
            if (engine::Entity* hair = figure->HairEntity(k)) _hairList.emplace_back(hair);
    if (AssGrow2* grow = _assGrow2.Get()) {
        grow->SetAssSize(_assSize);
        grow->Switch(_assSize, StateAssGrow::Up);
    }
    if (_isRandomHair && !_hairList.empty()) {
        // Every style goes off first, so that exactly the drawn one is left showing, whatever was
        // active before.
        for (auto& hair : _hairList)
            if (hair) hair->SetActive(false);
        // The list size serves as an exclusive upper bound, so three styles give an index from 0
        // to 2.
        if (auto& chosen = _hairList[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(_hairList.size())))])
            chosen->SetActive(true);
    }
    if (_isRandomBody && !_skinList.empty())
        if (engine::SkinnedMeshRenderer* body = _skinnedMeshRenderer.Get())
            body->SetSharedMaterial(_skinList[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(_skinList.size())))]);
    if (_isCrossFadeAnim)
        if (engine::Animator* animator = _animator.Get()) {
            // The start offset falls either in 0 to 0.3 or in 0.5 to 0.8: a draw of 0.1 becomes
            // 0.1 or 0.6. Girls with different draws do not dance in step.
            const float phase = engine::Random::Range(0.0f, 0.3f) + (engine::Random::Range(0, 2) == 0 ? 0.0f : 0.5f);
            animator->CrossFadeInFixedTime(kDance, kDanceFade, -1, phase);
        }
}

engine::Vec3 GirlAssObstacle::HipsPosition() const {
    if (engine::BodyFigure* figure = GetComponentInChildren<engine::BodyFigure>(true))
        if (engine::Entity* hips = figure->Bone("hips")) return hips->GetTransform().Position();
    return GetTransform().Position();
}

void GirlAssObstacle::ShowFight(engine::Vec3 from, engine::Vec3 toward) const {
    // The offset has a fixed length, however far apart the two are: from (0, 1, 0) toward (0, 1,
    // 4) the effect appears at (0, 1, 1.1).
    if (_fxFight)
        PlayEffect(*_fxFight, from + engine::Math::Normalized(toward - from) * kFxOffset, GetTransform().Rotation());
    if (_virationGirl) _virationGirl->Vibrate();
}

std::optional<EnemyFightByPlayer> GirlAssObstacle::Impact(PlayerHandler& playerHandler) {
    // One bump per girl: the flag is never cleared in this class, so later contacts get no answer.
    // This also keeps several colliders touching in turn from starting the timers twice.
    if (_isImpact) return std::nullopt;
    _isImpact = true;
    _playerHandler = &playerHandler;
    const engine::Vec3 heroine = playerHandler.GetTransform().Position();
    const engine::Vec3 rival = GetTransform().Position();
    // The side is read from world x alone. A heroine at x 1 against a rival at x 0 gives Left;
    // equal x counts as Right.
    _typeFight = heroine.x > rival.x ? TypeFightAss::Left : TypeFightAss::Right;

    EnemyFightByPlayer answer;
    answer.TypeFightAss = _typeFight;
    answer.DirectionPlayer = engine::Math::Normalized(rival - heroine);
    // The timers fire after this call has returned, when either object may be gone, so they hold
    // references and test them instead of keeping raw pointers.
    engine::Ref<GirlAssObstacle> self(this);
    engine::Ref<PlayerHandler> player(&playerHandler);
    const bool left = _typeFight == TypeFightAss::Left;
    // Reaching the minimum is enough to win: with _minAssSize 10, a weight of 9 loses and 10 wins.
    if (playerHandler.GetWeight() < static_cast<float>(_minAssSize)) {
        // She is too small: the rival wins the bump.
        if (engine::Animator* animator = _animator.Get()) animator->SetTrigger(left ? "PunchLeft" : "PunchRight");
        answer.IsDeath = true;
        FunctionTimer::Create(
            [self, player] {
                if (self && player) self->ShowFight(self->HipsPosition(), HeroineHips(*player));
            },
            kFxDelayWin);
    } else {
        // At the default of 0.15 seconds this reaction starts after the effect scheduled below,
        // which comes at 0.08. The delays set the order, not the sequence of these calls.
        FunctionTimer::Create(
            [self, left] {
                if (self && self->_animator) self->_animator->SetTrigger(left ? "HitLeft" : "HitRight");
            },
            _durationPlayAnim);
        FunctionTimer::Create(
            [self, player] {
                // The arguments are swapped against the losing case, so the effect starts from the
                // heroine's hips and leans toward the rival.
                if (self && player) self->ShowFight(HeroineHips(*player), self->HipsPosition());
            },
            kFxDelayLose);
    }
    return answer;
}

void GirlTrigger::Awake() { _girlAssObstacle = GetEntity().GetComponentInParent<GirlAssObstacle>(); }

std::optional<EnemyFightByPlayer> GirlTrigger::Impact(PlayerHandler& playerHandler) {
    GirlAssObstacle* girl = _girlAssObstacle.Get();
    // Without a bump girl above it, the trigger gives no answer.
    return girl ? girl->Impact(playerHandler) : std::nullopt;
}

// ---- GirlPunchObstacle -------------------------------------------------------------------------

void GirlPunchObstacle::Reflect(engine::Fields& f) {
    f("_breakingMin", _breakingMin)("_speedForward", _speedForward)("_obstacleGirlsSettings", _obstacleGirlsSettings)(
        "_animator", _animator)("_endPosition", _endPosition)("_vibrationConfigPunch", _vibrationConfigPunch)(
        "_speedSmooothForward", _speedSmooothForward);
}

void GirlPunchObstacle::Start() {
    if (!_animator) _animator = GetComponentInChildren<engine::Animator>(true);
    _rigidbody = GetComponent<engine::Rigidbody>();
    _surfaceSlider = GetComponent<SurfaceSlider>();
    // The strafing helpers are looked up on the parent, and the SimpleTransformer through that
    // parent's own parent lookup. Each may be absent, so every later use tests its reference.
    if (engine::Transform* parent = GetTransform().Parent()) {
        engine::Entity& up = parent->GetEntity();
        _sendGameCommand = up.GetComponent<SendGameCommand>();
        _simpleAnimation = up.GetComponent<SimpleAnimation>();
        _simpleTransformer = up.GetComponentInParent<SimpleTransformer>();
    }
    _isNotRun = true;
    if (SendGameCommand* command = _sendGameCommand.Get()) command->Send();
    // The settings asset overrides the mover's own duration; without the asset that duration
    // stays.
    if (SimpleTransformer* mover = _simpleTransformer.Get())
        if (_obstacleGirlsSettings) mover->duration = _obstacleGirlsSettings->_duration;
}

void GirlPunchObstacle::Trigger(const char* name) const {
    if (engine::Animator* animator = _animator.Get()) animator->SetTrigger(name);
}

// Clearing _isIdle re-arms the arrival step, so the Idle trigger fires once for each run.
void GirlPunchObstacle::ActivateGirl() {
    Trigger("Walk");
    _isNotRun = false;
    _isIdle = false;
}

// Reached from both the look-at zone and Impact. Null is accepted and sends her back to her
// default facing.
void GirlPunchObstacle::SetPlayer(PlayerHandler* player) { _playerHandler = player; }

// Turning and running are independent: she keeps turning while she stands, and the run below
// starts only when _isNotRun is false and a mark is set.
void GirlPunchObstacle::FixedUpdate() {
    engine::Transform& self = GetTransform();
    const float dt = engine::Time::DeltaTime();
    const engine::Vec3 at = self.Position();
    if (PlayerHandler* player = _playerHandler.Get()) {
        const engine::Vec3 toHer = engine::Math::Normalized(player->GetTransform().Position() - at);
        // Each step blends part of the way: with dt 0.02 the share is 0.2. The clamp keeps a long
        // step from overshooting the wanted direction.
        const engine::Vec3 forward = engine::Math::Lerp(self.Forward(), toHer, engine::Math::Clamp01(dt * 10));
        // Blending nearly opposite directions can cancel out to almost zero, which leaves no
        // direction to face, so such a step keeps the old one.
        if (glm::length(forward) > 1e-4f) self.SetForward(forward);
        // For a unit forward, 0.65 is a turn of about 40 degrees off the road. From the next step
        // on she takes the other branch and turns back.
        if (std::fabs(self.Forward().x) > FACING_LIMIT) _playerHandler.Reset();
    } else {
        // With nobody to face she turns toward negative z, at a fifth of the rate used for the
        // heroine.
        const engine::Vec3 forward = engine::Math::Lerp(self.Forward(), -engine::Math::Forward, engine::Math::Clamp01(2 * dt));
        if (glm::length(forward) > 1e-4f) self.SetForward(forward);
    }
    if (_isNotRun || !_endPosition) return;
    const engine::Vec3 mark = _endPosition->GetTransform().Position();
    // The distance takes in all three axes, while the step below changes only z.
    if (engine::Math::Distance(at, mark) > ARRIVED) {
        engine::Vec3 way = engine::Math::Normalized(mark - at);
        if (SurfaceSlider* slider = _surfaceSlider.Get()) way = slider->Project(way);
        // Only z advances, so neither the mark's sideways offset nor the slider's height change
        // moves her. With way.z at -1, speed 12 and dt 0.02, the step is -0.24.
        const engine::Vec3 next = at + engine::Vec3{0, 0, way.z * _speedForward * dt};
        // With a rigidbody the move goes through physics; the transform is written directly only
        // when there is none.
        if (engine::Rigidbody* body = _rigidbody.Get()) body->MovePosition(next);
        else self.SetPosition(next);
    } else if (!_isIdle) {
        // The flag keeps the trigger from being set again on every physics step while she stands
        // at her mark.
        Trigger("Idle");
        _isIdle = true;
    }
}

std::optional<EnemyFightByPlayer> GirlPunchObstacle::Impact(PlayerHandler& playerHandler) {
    // Once down she may pass: standing in the way for ever would knock her back for good.
    if (_punched.Get() == &playerHandler) return std::nullopt;
    // Only the latest heroine is remembered, and the test above compares against her alone.
    _punched = &playerHandler;
    SetPlayer(&playerHandler);
    if (_vibrationConfigPunch) _vibrationConfigPunch->Vibrate();
    Trigger("Punch");
    // Ends the run at once: FixedUpdate still turns her toward the heroine but returns before
    // moving her.
    _isNotRun = true;
    if (SendGameCommand* command = _sendGameCommand.Get()) command->Exit();
    if (SimpleTransformer* mover = _simpleTransformer.Get()) mover->startDelay = 0;
    if (SimpleAnimation* strafe = _simpleAnimation.Get()) strafe->_isStrafeRight = false;

    EnemyFightByPlayer answer;
    const engine::Vec3 fromHeroine = engine::Math::Normalized(GetTransform().Position() - playerHandler.GetTransform().Position());
    // The direction points from the heroine to the girl. With the girl 3 aside and 4 ahead, x is
    // 0.6 and Forward replaces it; at 1 aside and 4 ahead, x is about 0.24 and the real direction
    // stays.
    answer.DirectionPlayer = std::fabs(fromHeroine.x) > SIDE_HIT ? engine::Math::Forward : fromHeroine;
    engine::Ref<GirlPunchObstacle> self(this);
    // The command stopped by Exit above is sent again after DURATION_ANIM, provided she and the
    // command still exist.
    FunctionTimer::Create(
        [self] {
            if (self && self->_sendGameCommand) self->_sendGameCommand->Send();
        },
        DURATION_ANIM);
    return answer;
}

void GirlPunchLookAtPlayer::Start() { _girlPunchObstacle = GetEntity().GetComponentInParent<GirlPunchObstacle>(); }

std::optional<EnemyFightByPlayer> GirlPunchLookAtPlayer::Impact(PlayerHandler& playerHandler) {
    // Only the facing changes: _punched and the run state are untouched, so a punch can still
    // follow on contact.
    if (GirlPunchObstacle* girl = _girlPunchObstacle.Get()) girl->SetPlayer(&playerHandler);
    return std::nullopt;
}

}  // namespace game

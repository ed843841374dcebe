/*
 * Drives two fighters through a punch, hit and shrink cycle. Init must come first, since it
 * creates the health system that Damage needs. UpdateDamage and UpdatePraise store what the next
 * punch carries, Attack triggers the animation, and Punch raises OnAttack with the stored values
 * for its listeners. Damage lowers the health, whose change event refreshes the panel, resizes the
 * figure and slides it to a new stance. The two subclasses add their side of the arena, their
 * clothes and their delayed triggers.
 */
#include "game/finish/jiggle_human.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/anim/tween.h"
#include "engine/content/handlers.h"
#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/body_mesh.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/core/saves/saves.h"
#include "game/core/scheduling.h"
#include "game/core/vibration_config.h"
#include "game/growth/ass_grow2.h"
#include "game/player/player_praise.h"
#include "game/ui/fight_jiggle_panel.h"

namespace game {

ENGINE_REGISTER_COMPONENT(JigglePlayer);
ENGINE_REGISTER_COMPONENT(JiggleEnemy);
ENGINE_REGISTER_RECORD(EnemyConfig);
// The punch animations call the landing by name; the palm fight's animations call it "PunchPalm".
ENGINE_REGISTER_HANDLERS(JiggleHuman, {"Punch", &JiggleHuman::Punch}, {"PunchPalm", &JiggleHuman::Punch});

void JiggleHuman::Reflect(engine::Fields& f) {
    f("_infoHuman", _infoHuman)("_fightPoint", _fightPoint)("_buttFX", _buttFX)("_vibratePunch", _vibratePunch)(
        "_animator", _animator)("_assGrow", _assGrow)("_assGrowMax", _assGrowMax)(
        "_assGrowMaxDefault", _assGrowMaxDefault)("_clampPosition", _clampPosition);
}

void JiggleHuman::Awake() {
    if (!_animator) _animator = GetComponentInChildren<engine::Animator>(true);
    if (!_assGrow) _assGrow = GetComponentInChildren<AssGrow2>(true);
}

engine::Animator* JiggleHuman::GetAnimator() const { return _animator.Get(); }
AssGrow2* JiggleHuman::GetAssGrow() const { return _assGrow.Get(); }

void JiggleHuman::SetTrigger(const std::string& name) const {
    if (auto* a = _animator.Get()) a->SetTrigger(name);
}

float JiggleHuman::StanceX(float size) const {
    return _clampPosition.x + (size + 2) * (_clampPosition.y - _clampPosition.x) / (_assGrowMaxDefault + 2);
}

void JiggleHuman::Init(int health, float size, FinishType finishType) {
    _finishType = finishType;
    _maxHealth = float(health);
    _isDead = false;
    // The old subscriptions go before the health system they point to is replaced; otherwise a
    // second Init would leave them tied to a destroyed object.
    _healthSubscriptions.Clear();
    _healthSystemHuman = std::make_unique<HealthSystem>(_maxHealth, 0.0f, _maxHealth);
    _healthSubscriptions.Add(_healthSystemHuman->OnHealthChanged, this, &JiggleHuman::OnHealthChanged);
    _healthSubscriptions.Add(_healthSystemHuman->OnDead, this, &JiggleHuman::OnHealthDead);
    // The starting size becomes the full-health size from which OnHealthChanged scales down.
    _assGrowMax = size;
    if (auto* grow = _assGrow.Get()) grow->Switch(size, StateAssGrow::Up);
    engine::Vec3 p = GetTransform().LocalPosition();
    p.x = StanceX(size);
    GetTransform().SetLocalPosition(p);
}

void JiggleHuman::UpdateDamage(float damage, int impact) {
    _damageHuman = damage;
    _impactHuman = impact;
}

void JiggleHuman::UpdatePraise(int praise, const std::string& text) {
    _praiseHuman = praise;
    _praiseText = text;
}

void JiggleHuman::OnHealthChanged(HealthSystem&, const OnHealthEventArgs& args) {
    UpdateHp();
    const int h = int(args.Health);
    AssGrow2* grow = _assGrow.Get();
    // Size follows the share of health left, shifted down by 2. From a starting size of 30, 50 of
    // 100 health gives 13, and no health gives -2, the size at which StanceX returns the near end
    // of the range.
    if (grow && _maxHealth > 0) grow->SwitchFight(_assGrowMax * float(h) / _maxHealth - 2);
    const float size = grow ? grow->AssSize() : _assGrowMax;
    // A move still running is stopped so that two routines do not write x at once; the new one
    // starts from wherever the figure has got to. An inactive fighter gets no move.
    if (_move) StopRoutine(_move);
    if (IsActiveAndEnabled()) _move = StartRoutine(MoveTo(StanceX(std::trunc(size))));
}

void JiggleHuman::OnHealthDead(HealthSystem&) {
    // Set before the event is raised, so listeners already see IsDead as true.
    _isDead = true;
    OnDead.Raise();
}

engine::Routine JiggleHuman::MoveTo(float x) {
    engine::Transform& t = GetTransform();
    const float from = t.LocalPosition().x;
    for (float elapsed = 0; elapsed < DURATION_MOVE;) {
        co_await engine::NextFrame{};
        elapsed += engine::Time::DeltaTime();
        // The position is read again each frame and only x is replaced, so changes made to y or z
        // during the move survive.
        engine::Vec3 p = t.LocalPosition();
        p.x = engine::Math::Lerp(from, x, elapsed / DURATION_MOVE);
        t.SetLocalPosition(p);
    }
}

void JiggleHuman::Damage(float damage, int impact) {
    if (!_healthSystemHuman) return;
    // The test uses the exact damage, but a hit that is survived is cut to a whole number. At 10
    // health, 9.6 takes 9 and leaves 1, while 10 takes everything and plays the final hit level
    // whatever level was passed in.
    if (_healthSystemHuman->GetHealth() - damage <= 0) {
        _healthSystemHuman->OnFullDamage();
        impact = FINAL_IMPACT;
    } else {
        _healthSystemHuman->Damage(std::trunc(damage));
    }
    if (auto* a = _animator.Get()) {
        a->SetInteger("Hit_Num", impact);
        a->SetTrigger("Hit");
    }
}

void JiggleHuman::Win(const engine::Transform& camera) {
    SetTrigger("Win");
    // The winner turns to face the camera, about the vertical only.
    engine::Vec3 to = camera.Position() - GetTransform().Position();
    // Dropping the height keeps the figure upright. If the camera is straight above or below, no
    // direction remains and she keeps her heading.
    to.y = 0;
    if (glm::length(to) < 1e-4f) return;
    // The angle is measured from +z toward +x, hence x comes first: a camera straight along +x
    // gives 90 degrees.
    const float heading = glm::degrees(std::atan2(to.x, to.z));
    engine::Tween::Rotate(GetTransform(), {0, heading, 0}, 2.0f);
}

void JiggleHuman::Attack() {
    // A figure without an animator has no punch to wait for: it lands at once.
    if (!_animator) {
        Punch();
        return;
    }
    SetTrigger("Punch");
}

void JiggleHuman::Punch() {
    if (auto* fx = _buttFX.Get()) {
        // A hit level without an entry leaves the effect with the scale and alpha of its previous
        // use; it still plays below.
        if (_impactHuman >= 0 && _impactHuman < int(_infoHuman.size())) {
            const InfoFxHuman& info = _infoHuman[std::size_t(_impactHuman)];
            fx->GetTransform().SetLocalScale({info.Size, info.Size, info.Size});
            engine::Material& m = fx->GetMaterial();
            // The colour is read back first so that only its alpha changes and the tint stays.
            engine::Color c = m.GetColor("_TintColor");
            c.a = info.Alpha;
            m.SetColor("_TintColor", c);
        }
    }
    if (_vibratePunch) _vibratePunch->Vibrate();
    if (auto* fx = _buttFX.Get()) {
        // Particles left from the previous punch are removed, so each hit starts the effect from
        // nothing.
        fx->Stop();
        fx->Clear();
        fx->Play();
    }
    static const std::string none;
    OnAttack.Raise(_damageHuman, _impactHuman, PassesPraise() ? _praiseHuman : 0, PassesPraise() ? _praiseText : none);
}

// ---- the heroine's double ------------------------------------------------------------------

void JigglePlayer::Reflect(engine::Fields& f) {
    // The base call binds the fields both fighters share; without it only the idle delay would be
    // read.
    JiggleHuman::Reflect(f);
    f("_durationIdleStart", _durationIdleStart);
}

void JigglePlayer::Awake() {
    JiggleHuman::Awake();
    if (auto* praise = GetComponent<PlayerPraise>()) {
        // The listener holds a reference it checks at each punch, so praise is skipped once the
        // component is gone.
        engine::Ref<PlayerPraise> target(praise);
        Listen(OnAttack, [target](float, int, int flag, const std::string& text) {
            if (auto* p = target.Get()) p->OnFighterAttack(flag, text);
        });
    }
}

void JigglePlayer::Init(int health, float size, FinishType finishType) {
    // Her side is the mirror of the authored range, scaled for her size against the authored size.
    if (!_mirrored) {
        // Done once, since a second pass would flip the range back to positive x. The copy keeps
        // the authored values for both results. With 0.2 to 1.04 and an authored size of 30, size
        // 30 gives -0.2 to -1.04 and size 14 gives -0.2 to -0.62.
        const engine::Vec2 authored = _clampPosition;
        const float x1 = -authored.x;
        const float y1 = -(authored.x + (size + 2) * (authored.y - authored.x) / (_assGrowMax + 2));
        _clampPosition = {x1, y1};
        _mirrored = true;
    }
    // Must follow the mirroring: the base call places her by _clampPosition and overwrites
    // _assGrowMax, which the scaling above divides by.
    JiggleHuman::Init(health, size, finishType);
    if (finishType == FinishType::PalmFight) {
        // The timer may fire after the fighter is gone, so the callback tests its reference first.
        engine::Ref<JigglePlayer> self(this);
        FunctionTimer::Create([self] { if (self) self->SetTrigger("IdleSlap"); }, _durationIdleStart);
    }
}

void JigglePlayer::UpdateHp() {
    if (auto* panel = FightJigglePanel::Instance()) panel->UpdatePlayerFightHp(int(GetHealth()));
}

// ---- the rival -------------------------------------------------------------------------------

void EnemyConfig::Reflect(engine::Fields& f) {
    f("_skin", _skin)("_shoes", _shoes)("_hair", _hair)("_numberHair", _numberHair)("_numberShoes", _numberShoes)(
        "_numberTop", _numberTop)("_top", _top)("_numberBottom", _numberBottom)("_bottom", _bottom)("_accent", _accent);
}

void JiggleEnemy::Reflect(engine::Fields& f) {
    JiggleHuman::Reflect(f);
    f("_enemyConfigs", _enemyConfigs)("_enemyHair", _parts._hairs)("_enemySkin", _parts._skinBody)(
        "_enemyShoes", _parts._skinShoes)("_timeDurationFightEnemy", _timeDurationFightEnemy)(
        "_durationPalmStart", _durationPalmStart);
}

void JiggleEnemy::CheckContent(engine::ContentCheck& check) const {
    if (_enemyConfigs.empty()) check.Error("_enemyConfigs", "the rival needs at least one outfit");
}

int JiggleEnemy::ConfigIndexFor(int enemySkinValue, int configCount) {
    // No outfits gives -1, which also avoids a modulo by zero.
    if (configCount <= 0) return -1;
    const int k = enemySkinValue % configCount;
    // The remainder keeps the sign of a negative count, so it is shifted into range: with 3
    // outfits, 7 gives 1 and -1 gives 2.
    return k < 0 ? k + configCount : k;
}

void JiggleEnemy::Start() {
    // The parts come first, because Dress works through the lists and references held in them.
    _parts.FillFromFigure(*this);
    Dress();
}

void JiggleEnemy::Dress() {
    const int k = ConfigIndexFor(Saves::EnemySkinValue().Value(), int(_enemyConfigs.size()));
    if (k < 0) return;
    // The index is saved and remembered before the entry is looked at, so an empty slot counts as
    // worn although the look does not change.
    Saves::EnemySkinSetup().SetValue(k);
    _wornConfig = k;
    const EnemyConfig* c = _enemyConfigs[std::size_t(k)].get();
    if (!c) return;
    if (auto* body = _parts._skinBody.Get(); body && c->_skin) body->SetSharedMaterial(c->_skin);
    for (std::size_t i = 0; i < _parts._skinShoes.size(); ++i)
        if (auto* shoe = _parts._skinShoes[i].Get()) {
            // A negative number leaves each shoe shown or hidden as it was. The material below
            // goes on hidden shoes too.
            if (c->_numberShoes >= 0) shoe->GetEntity().SetActive(int(i) == c->_numberShoes);
            if (c->_shoes) shoe->SetSharedMaterial(c->_shoes);
        }
    if (engine::BodyFigure* figure = _parts.figure.Get()) {
        if (c->_accent) figure->SetAccentMaterial(c->_accent);
        if (c->_numberTop >= 0) figure->SetTop(c->_numberTop);
        if (c->_numberBottom >= 0) figure->SetBottom(c->_numberBottom);
        // The renderers are fetched after the styles are set, so the materials go to those the
        // figure returns after the change.
        if (auto* r = figure->TopRenderer(); r && c->_top) r->SetSharedMaterial(c->_top);
        if (auto* r = figure->BottomRenderer(); r && c->_bottom) r->SetSharedMaterial(c->_bottom);
    }
    for (std::size_t i = 0; i < _parts._hairs.size(); ++i)
        if (auto* hair = _parts._hairs[i].Get()) {
            // Unlike the shoes, hair has no value for keeping the current one: a number that
            // matches no entry hides them all.
            const bool worn = int(i) == c->_numberHair;
            hair->SetActive(worn);
            if (worn && c->_hair)
                if (auto* r = hair->GetComponent<engine::Renderer>()) r->SetSharedMaterial(c->_hair);
        }
}

void JiggleEnemy::Init(int health, float size, FinishType finishType) {
    JiggleHuman::Init(health, size, finishType);
    if (finishType == FinishType::PalmFight) {
        engine::Ref<JiggleEnemy> self(this);
        FunctionTimer::Create([self] { if (self) self->SetTrigger("Jiggle"); }, _durationPalmStart);
    }
}

void JiggleEnemy::UpdateHp() {
    if (auto* panel = FightJigglePanel::Instance()) panel->UpdateEnemyFightHp(int(GetHealth()));
}

void JiggleEnemy::StartAttack() {
    engine::Ref<JiggleEnemy> self(this);
    // Death is tested when the delay ends, not when it starts, so a blow that beats her meanwhile
    // cancels the punch.
    FunctionTimer::Create([self] { if (self && !self->IsDead()) self->Attack(); }, _timeDurationFightEnemy);
}

}  // namespace game

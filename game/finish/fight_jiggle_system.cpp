/*
 * Runs a fight in alternating turns, with each hit passed along by events and delayed steps. A
 * stopped gate is turned into damage and handed to the player, whose OnAttack event applies it to
 * the enemy; a named timer then prepares the enemy's reply, and after that lands another timer
 * reopens the gate. Both fighters are set up by whichever start event comes first. The first death
 * ends the fight by setting _isComplete, which the exchange steps test so that a late one does
 * nothing.
 */
#include "game/finish/fight_jiggle_system.h"

#include <cmath>

#include "engine/camera/camera_extensions.h"
#include "engine/camera/virtual_camera.h"
#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "game/core/flow/game_manager.h"
#include "game/core/game_events.h"
#include "game/core/saves/saves.h"
#include "game/core/scheduling.h"
#include "game/finish/fight_gate.h"
#include "game/player/finish_camera_controller.h"
#include "game/player/player_handler.h"
#include "game/services/ad_placements.h"
#include "game/services/events_analytics.h"
#include "game/store/store_catalog.h"
#include "game/ui/fight_jiggle_panel.h"

namespace game {

ENGINE_REGISTER_RECORD(FightJiggleSettings);
ENGINE_REGISTER_COMPONENT(FightJiggleSystem);

void FightJiggleSettings::Reflect(engine::Fields& f) {
    f("_hpUpgradePlayer", _hpUpgradePlayer)("_hpUpgradeEnemy", _hpUpgradeEnemy)("_stockHpPlayer", _stockHpPlayer)(
        "_stockhpEnemy", _stockhpEnemy)("_durationPalm", _durationPalm)("_durationPalmEnemy", _durationPalmEnemy)(
        "_percentUpEnemy", _percentUpEnemy);
}

void FightJiggleSystem::Reflect(engine::Fields& f) {
    f("_coinsWin", _coinsWin)("_timeDurationFinishGame", _timeDurationFinishGame)(
        "_timeDurationLoseGame", _timeDurationLoseGame)("_dataFight", _dataFight)(
        "_finishMoveCamera", _finishMoveCamera)(
        "_jigglePlayer", _jigglePlayer)("_jiggleEnemy", _jiggleEnemy)("_rangeDamageEnemy", _rangeDamageEnemy)(
        "_fightPointPlayer", _fightPointPlayer)("_fightPointEnemy", _fightPointEnemy)(
        "_finishCameraController", _finishCameraController)(
        "_finishCameraParametsEnemy", _finishCameraParametsEnemy)(
        "_finishCameraParametsPlayer", _finishCameraParametsPlayer)("_finishType", _finishType);
}

namespace {
// A function-local static is built on first use, so no initialisation order between source files
// matters.
engine::Ref<FightJiggleSystem>& CurrentSlot() {
    static engine::Ref<FightJiggleSystem> current;
    return current;
}
}  // namespace

FightJiggleSystem* FightJiggleSystem::Current() { return CurrentSlot().Get(); }

// With the default settings, upgrade level 3 gives 70 + 3 * 50 = 220.
int FightJiggleSystem::PlayerHealth(const FightJiggleSettings& s, int upgradeLevel) {
    return s._stockHpPlayer + upgradeLevel * s._hpUpgradePlayer;
}

// The extra share is cut to a whole number before it is added: with the defaults, level 2 and r =
// 0.15, the base is 170, the extra 25.5 becomes 25 and the result is 195.
int FightJiggleSystem::EnemyHealth(const FightJiggleSettings& s, int upgradeLevel, float r) {
    const int base = s._stockhpEnemy + upgradeLevel * s._hpUpgradeEnemy;
    return base + int(r * float(base));
}

// r is a percentage, so 40 against a maximum of 220 deals 88 at level 1. Exactly 33 still gives
// level 0; level 2 is set only by PrepareEnemyHit.
FightJiggleSystem::Hit FightJiggleSystem::EnemyHit(float r, float playerMaxHp) {
    return {r / 100 * playerMaxHp, r > 33 ? 1 : 0};
}

// The defaults are static so that the returned reference stays valid when no settings record is
// assigned.
const FightJiggleSettings& FightJiggleSystem::Data() const {
    static const FightJiggleSettings defaults;
    return _dataFight ? *_dataFight : defaults;
}

JiggleHuman* FightJiggleSystem::Player() const { return _jigglePlayer.Get(); }
JiggleHuman* FightJiggleSystem::Enemy() const { return _jiggleEnemy.Get(); }

void FightJiggleSystem::Awake() {
    CurrentSlot().Reset(this);
    // The heroine's double waits out of sight until she reaches the finish.
    if (auto* player = _jigglePlayer.Get()) player->GetEntity().SetActive(false);
}

void FightJiggleSystem::Start() {
    _finishGameSubscription = GameEvents::OnFinishGame.Listen(this, &FightJiggleSystem::OnFinishGame);
    _fightStartSubscription = GameEvents::OnFightJiggleStart.Listen(this, &FightJiggleSystem::OnFightJiggleStart);
}

// The slot is cleared only while it still points here, because the Awake of a newer system may
// already have taken it over.
void FightJiggleSystem::OnDestroy() {
    _finishGameSubscription.Reset();
    _fightStartSubscription.Reset();
    _gateSubscription.Reset();
    _fighterSubscriptions.Clear();
    _playerDead.Reset();
    _enemyDead.Reset();
    // The pending exchange steps and the camera's updater hold weak references only: they do
    // nothing once the fight or its camera is gone, and the camera's updater then ends itself.
    if (CurrentSlot().Get() == this) CurrentSlot().Reset();
}

void FightJiggleSystem::OnFinishGame() { SetUp(); }

// Once: the finish event is not listened to any more, whichever of the two events came first.
void FightJiggleSystem::SetUp() {
    _finishGameSubscription.Reset();
    JiggleHuman* player = _jigglePlayer.Get();
    JiggleHuman* enemy = _jiggleEnemy.Get();
    // With a fighter missing, _notInitialised stays true, so a later OnFightJiggleStart tries
    // again.
    if (!player || !enemy) return;
    player->GetEntity().SetActive(true);
    StoreCatalog::Game().DressInSelectedSkin(player->GetEntity());
    GameManager* manager = GameManager::Instance();
    auto* heroine = manager ? dynamic_cast<PlayerHandler*>(manager->PlayerHandler()) : nullptr;
    // Both fighters receive this same whole-number weight, or 0 when no heroine is found.
    const float w = heroine ? std::trunc(heroine->GetWeight()) : 0;
    const int u = Saves::LevelUpgradeHumans().Value();
    const FightJiggleSettings& data = Data();

    _fighterSubscriptions.Clear();
    player->Init(PlayerHealth(data, u), w, _finishType);
    _fighterSubscriptions.Add(player->OnAttack, this, &FightJiggleSystem::PlayerAttack);
    _playerDead = player->OnDead.Listen(this, &FightJiggleSystem::OnPlayerDead);

    // Unlike the damage range, this is a fraction: the default 0.1 to 0.2 adds 10 to 20 percent to
    // the enemy's base health.
    const float r = engine::Random::Range(data._percentUpEnemy.x, data._percentUpEnemy.y);
    enemy->Init(EnemyHealth(data, u, r), w, _finishType);
    _fighterSubscriptions.Add(enemy->OnAttack, this, &FightJiggleSystem::EnemyAttack);
    _enemyDead = enemy->OnDead.Listen(this, &FightJiggleSystem::OnEnemyDead);
    _notInitialised = false;
}

void FightJiggleSystem::OnFightJiggleStart() {
    _fightStartSubscription.Reset();
    if (auto* panel = FightJigglePanel::Instance()) _fightGate = panel->GetFightGate();
    if (auto* gate = _fightGate.Get()) _gateSubscription = gate->OnStopGate.Listen(this, &FightJiggleSystem::OnStopGate);
    _isPlayerFight = true;
    // If the finish event has not set the fighters up yet, it is done here, before the health
    // displays are refreshed below.
    if (_notInitialised) SetUp();
    _isStarted = true;
    if (auto* cam = _finishMoveCamera.Get()) cam->GetEntity().SetActive(true);
    LookAtSide();
    if (auto* player = _jigglePlayer.Get()) player->UpdateHp();
    if (auto* enemy = _jiggleEnemy.Get()) enemy->UpdateHp();
}

// The percentage is taken of the enemy's maximum, not of what is left: 30 against a maximum of 200
// is 60 damage. Nothing is dealt here; the damage lands when the player raises OnAttack and
// PlayerAttack runs.
void FightJiggleSystem::OnStopGate(float percent, int impact, int praise, const std::string& text) {
    JiggleHuman* player = _jigglePlayer.Get();
    JiggleHuman* enemy = _jiggleEnemy.Get();
    if (_isComplete || !player || !enemy) return;
    const float damage = percent / 100 * enemy->GetMaxHP();
    player->UpdateDamage(damage, impact);
    // Comes after UpdateDamage so that a killing blow replaces the gate's own level with the
    // highest one. The check uses whole damage, so 59.9 counts as 59.
    if (enemy->IsCheckDead(int(damage))) player->UpdateImapct(MAX_IMAPCT);
    player->UpdatePraise(praise, text);
    player->Attack();
}

// Should Damage kill the enemy within this call, EndFight has already cancelled the named timers
// before the one below is created; the _isComplete test in PrepareEnemyHit then stops the reply.
void FightJiggleSystem::PlayerAttack(float damage, int impact, int, const std::string&) {
    JiggleHuman* enemy = _jiggleEnemy.Get();
    if (!enemy || _isComplete) return;
    enemy->Damage(damage, impact);
    engine::Ref<FightJiggleSystem> self(this);
    // This timer has no name, so EndFight does not cancel it, and the callback has to test
    // _isComplete itself.
    if (_finishType == FinishType::PalmFight)
        FunctionTimer::Create([self] {
            if (self && !self->_isComplete)
                if (auto* p = self->_jigglePlayer.Get()) p->SetTrigger("Jiggle");
        }, Data()._durationPalm);
    FunctionTimer::Create([self] { if (self) self->PrepareEnemyHit(); }, TIME_DURATION_FIGHT, DAMAGE_TIMER);
}

void FightJiggleSystem::PrepareEnemyHit() {
    JiggleHuman* player = _jigglePlayer.Get();
    JiggleEnemy* enemy = _jiggleEnemy.Get();
    if (_isComplete || !player || !enemy) return;
    const float r = engine::Random::Range(_rangeDamageEnemy.x, _rangeDamageEnemy.y);
    Hit hit = EnemyHit(r, player->GetMaxHP());
    // A lethal hit overrides the 0 or 1 chosen by EnemyHit.
    if (player->IsCheckDead(int(hit.damage))) hit.impact = MAX_IMAPCT;
    enemy->UpdateDamage(hit.damage, hit.impact);
    enemy->StartAttack();
    TurnCamera();
}

// Mirrors PlayerAttack, but its delayed step hands the turn back to the player instead of
// preparing another hit.
void FightJiggleSystem::EnemyAttack(float damage, int impact, int, const std::string&) {
    JiggleHuman* player = _jigglePlayer.Get();
    if (!player || _isComplete) return;
    player->Damage(damage, impact);
    engine::Ref<FightJiggleSystem> self(this);
    if (_finishType == FinishType::PalmFight)
        FunctionTimer::Create([self] {
            if (self && !self->_isComplete)
                if (auto* e = self->_jiggleEnemy.Get()) e->SetTrigger("Jiggle");
        }, Data()._durationPalmEnemy);
    FunctionTimer::Create([self] { if (self) self->NextExchange(); }, TIME_DURATION_FIGHT, DAMAGE_TIMER);
}

// This is the second turn of the camera in an exchange, so _isPlayerFight is true again by the
// time the gate reopens.
void FightJiggleSystem::NextExchange() {
    if (_isComplete) return;
    TurnCamera();
    if (auto* gate = _fightGate.Get()) gate->OnShowMenu();
}

// Changes whose turn it is as well as the view, so it must run exactly once per half of an
// exchange.
void FightJiggleSystem::TurnCamera() {
    if (_isComplete) return;
    _isPlayerFight = !_isPlayerFight;
    LookAtSide();
}

// Path position and look-at target are applied separately, so a missing fighter or fight point
// leaves the other one working.
void FightJiggleSystem::LookAtSide() {
    JiggleHuman* side = _isPlayerFight ? Player() : Enemy();
    engine::Entity* look = (_isPlayerFight ? _fightPointPlayer : _fightPointEnemy).Get();
    if (auto* cam = _finishMoveCamera.Get()) {
        if (side) cam->pathPosition = float(side->GetFightPoint());
        if (look) cam->lookAt = look;
    }
    if (auto* finish = _finishCameraController.Get())
        if (auto* cam = finish->VirtualCamera(); cam && look) cam->lookAt = look;
}

// Both death subscriptions are dropped before EndFight, so a second death cannot end the fight
// again with the opposite result.
void FightJiggleSystem::OnPlayerDead() {
    _playerDead.Reset();
    _enemyDead.Reset();
    EndFight(false);
}

void FightJiggleSystem::OnEnemyDead() {
    _enemyDead.Reset();
    _playerDead.Reset();
    EndFight(true);
}

void FightJiggleSystem::EndFight(bool playerWon) {
    // Set first, so that anything the calls below trigger already sees the fight as over.
    _isComplete = true;
    FunctionTimer::StopAllTimersWithName(DAMAGE_TIMER);
    if (auto* gate = _fightGate.Get()) gate->OnHide();
    _gateSubscription.Reset();

    JiggleHuman* winner = playerWon ? Player() : Enemy();
    engine::VirtualCamera* cam = _finishMoveCamera.Get();
    if (winner && cam) winner->Win(cam->GetTransform());

    const FinishCameraParamets target = playerWon ? _finishCameraParametsPlayer : _finishCameraParametsEnemy;
    engine::Ref<engine::VirtualCameraRecomposer> recomposer(
        cam ? cam->GetComponent<engine::VirtualCameraRecomposer>() : nullptr);
    // The updater holds its own copy of the target and a weak reference to the recomposer, so it
    // does not need this system to stay alive.
    if (recomposer)
        FunctionUpdater::Create(
            [recomposer, target] {
                engine::VirtualCameraRecomposer* r = recomposer.Get();
                if (!r) return true;
                // Each update closes a tenth of the remaining gap: from 0 towards 10 the value
                // goes 1, 1.9, 2.71. Returning false keeps the updater running, so the framing is
                // held until the recomposer is gone.
                r->tilt += (target.Tint - r->tilt) * 0.1f;
                r->pan += (target.Pan - r->pan) * 0.1f;
                r->zoomScale += (target.ZoomScale - r->zoomScale) * 0.1f;
                return false;
            },
            FINISH_CAMERA_UPDATER);

    if (playerWon) {
        Saves::EnemySkinValue().Add(1);
        // Copied so that the delayed reward does not depend on this system still existing.
        const int coins = _coinsWin;
        FunctionTimer::Create(
            [coins] {
                if (EventsAnalytics* analytics = EventsAnalytics::Instance()) analytics->AnalyticsEventBossWin();
                Saves::FightAssComplete().Add(1);
                AdPlacements::TryWinInterstitial(WinInterstitialMoment::FightWon);
                GameEvents::OnGameGateWin.Raise(coins);
            },
            _timeDurationFinishGame);
    } else {
        // A loss pays no coins and changes no saved counters; it only reports the result and
        // raises OnGameLose after its own delay.
        FunctionTimer::Create(
            [] {
                if (EventsAnalytics* analytics = EventsAnalytics::Instance()) analytics->AnalyticsEventBossNotDefeated();
                GameEvents::OnGameLose.Raise();
            },
            _timeDurationLoseGame);
    }
}

}  // namespace game

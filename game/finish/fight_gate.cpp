/*
 * Runs the finish fight's timing gate: an arrow sweeps over sectors, and the sector where it stops
 * sets the strength of the hit. Enabling the component starts the sweep, and Update() previews the
 * damage under the arrow and can stop it by itself after a while. A stop stores the sector's
 * damage, impact and praise in members, flashes the sector, and then Complete() sends those
 * members out through OnStopGate. The lock holds from the stop until Complete() or OnHide(), so a
 * second tap cannot replace the result.
 */
#include "game/finish/fight_gate.h"

#include <cmath>

#include "engine/content/handlers.h"
#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/pause.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/core/game_settings_manager.h"
#include "game/core/saves/saves.h"
#include "game/core/vibration_config.h"
#include "game/finish/fight_jiggle_system.h"
#include "game/ui/fight_jiggle_panel.h"

namespace game {

ENGINE_REGISTER_COMPONENT(FightGate);
ENGINE_REGISTER_HANDLERS(FightGate, {"OnClickStopArrow", &FightGate::OnClickStopArrow});

void FightGate::Reflect(engine::Fields& f) {
    f("_menuSubGame", _menuSubGame)("_rootArrow", _rootArrow)(
        "_speed", _speed)("_boundsAngleArrow", _boundsAngleArrow)("_textCurrent", _textCurrent)(
        "_tapToChoiceText", _tapToChoiceText)("_isMyltiplay", _isMyltiplay)("_vibrationSelection", _vibrationSelection)(
        "_isNotificatin", _isNotificatin)("_autoStopAfter", _autoStopAfter)("angleMarkers", angleMarkers)(
        "InfoLine", InfoLine);
}

bool FightGate::IsEasyBossLevel() {
    auto* manager = GameSettingsManager::Instance();
    const GameSettings* s = manager ? manager->GetGameSettings() : nullptr;
    const int easy = s ? s->_maxLevelEasyBoss : GameSettings()._maxLevelEasyBoss;
    // One is added to the completed count to get the level being played. With a limit of 3, two
    // completed levels still count as easy (3 <= 3), three no longer do.
    return Saves::LevelComplete().Value() + 1 <= easy;
}

// The gate shows itself when its panel opens: the heroine moves first.
void FightGate::OnEnable() {
    angles = MarkerAngles(angleMarkers);
    EnableAllImages(true);
    _damageText = _isMyltiplay ? "x" : "";
    OnShowMenu();
}

void FightGate::EnableAllImages(bool on) {
    for (auto& line : InfoLine)
        if (auto* i = line.Image.Get()) i->SetEnabled(on);
}

float FightGate::GetArrowAngle() const { return _rootArrow ? GateAngle(*_rootArrow) : 0; }

// Returns the first marker lying strictly below the angle, so markers are expected from high to
// low. With 40, 10 and -20, an angle of 50 gives 0, 25 gives 1, and -30 lies below them all and
// gives -1.
int FightGate::SectorAt(float angle) const {
    for (std::size_t i = 0; i < angles.size(); ++i)
        if (angles[i] < angle) return int(i);
    return -1;
}

float FightGate::SectorPercent(int sector) const {
    if (sector < 0 || sector >= int(InfoLine.size())) return 0;
    const InfoLineGate& line = InfoLine[std::size_t(sector)];
    // OtherDamage is a bonus for easy boss levels only: 30 with a bonus of 10 makes 40 percent
    // there and 30 elsewhere.
    return line.Damage + (IsEasyBossLevel() ? line.OtherDamage : 0);
}

bool FightGate::IsShown() const { return _menuSubGame && _menuSubGame->ActiveSelf(); }

void FightGate::StopSweep() {
    if (_corArrow) StopRoutine(_corArrow);
    _corArrow = {};
}

void FightGate::OnShowMenu() {
    if (_menuSubGame) _menuSubGame->SetActive(true);
    StopSweep();
    _untapped = 0;
    if (!IsActiveAndEnabled()) return;
    _corArrow = StartRoutine(SweepArrow({_rootArrow, _boundsAngleArrow, _speed, &_timeCor, &_arrowState, &_isLocked}));
}

void FightGate::OnHide() {
    StopSweep();
    // Stopping the flash also keeps Complete() from running, so a gate hidden in mid-flash raises
    // no OnStopGate.
    if (_corFlash) StopRoutine(_corFlash);
    _corFlash = {};
    if (_menuSubGame) _menuSubGame->SetActive(false);
    _isLocked = false;
}

void FightGate::Update() {
    // Zero or less turns the automatic stop off. Unscaled time does not halt with the time scale,
    // hence the separate pause check.
    if (_autoStopAfter > 0 && _corArrow && !_isLocked && !engine::Pause::IsPaused()) {
        _untapped += engine::Time::UnscaledDeltaTime();
        if (_untapped >= _autoStopAfter) OnClickStopArrow();
    }
    const float a = GetArrowAngle();
    const int i = SectorAt(a);
    if (i >= 0 && i < int(InfoLine.size())) {
        if (auto* text = _textCurrent.Get()) {
            FightJigglePanel* panel = FightJigglePanel::Instance();
            if (panel) {
                // The percentage is turned into points of the enemy's value and cut to a whole
                // number: 30 percent of 125 is 37.5, shown as 37. Without a panel, the sector's
                // bare Damage is shown instead.
                const float hp = std::trunc(SectorPercent(i) / 100 * float(panel->GetXpEnemy()));
                text->text = _damageText + std::to_string(int(hp));
            } else {
                text->text = _damageText + std::to_string(int(InfoLine[std::size_t(i)].Damage));
            }
        }
    }
    if (auto* label = _tapToChoiceText.Get()) {
        // The label is largest when the arrow is at the centre: the target is 1.2 at 0 degrees, 1
        // at 40 and 0.9 at 60, on either side.
        const float target = 1 + (std::fabs(a) - 40) * (-0.20000005f) / 40;
        // The clamp keeps a long frame from overshooting: from 0.05 seconds on, the factor is 1
        // and the scale lands on the target.
        _smoothScale = engine::Math::LerpUnclamped(
            _smoothScale, target, engine::Math::Clamp01(engine::Time::UnscaledDeltaTime() * 20));
        label->GetTransform().SetLocalScale({1.2f * _smoothScale, 1.1f * _smoothScale, _smoothScale});
    }
}

void FightGate::OnClickStopArrow() {
    StopSweep();
    if (_isLocked) return;
    _isLocked = true;
    if (_vibrationSelection) _vibrationSelection->Vibrate();

    const int i = SectorAt(GetArrowAngle());
    if (i >= 0) {
        if (i < int(InfoLine.size())) {
            const InfoLineGate& line = InfoLine[std::size_t(i)];
            EnableAllImages(false);
            image = line.Image;
            if (auto* chosen = image.Get()) chosen->SetEnabled(true);
            // Stored now, because the result is sent only after the flash and must not depend on
            // the arrow any more.
            _damage = SectorPercent(i);
            _impact = int(line.Impact);
            _praise = int(line.Praise);
            _praiseText = line.Text;
        } else {
            // A marker without a sector: a weak, plain hit.
            image = nullptr;
            _damage = 10;
            _impact = 0;
            _praise = 0;
            _praiseText.clear();
        }
    }
    // Raised at the tap itself, ahead of the flash; OnFinishBonusTap and OnStopGate follow only in
    // Complete().
    if (_isNotificatin) GameEvents::OnFinishBonusAssTap.Raise(_impact, _praise);
    if (_isAnimation) {
        Complete();
        return;
    }
    _corFlash = StartRoutine(Flash());
}

engine::Routine FightGate::Flash() {
    engine::Image* chosen = image.Get();
    const engine::Color own = chosen ? chosen->color : engine::Color{};
    const float start = engine::Time::RealtimeSinceStartup();
    for (int k = 0; k < 6; ++k) {
        // Only the colour alternates between white and black; the sector's own alpha is kept
        // throughout.
        if (auto* img = image.Get()) img->color = k % 2 == 0 ? engine::Color{1, 1, 1, own.a} : engine::Color{0, 0, 0, own.a};
        co_await FlashStep(start, k + 1);
    }
    // The sector keeps its own colour once the flash is over.
    if (auto* img = image.Get()) img->color = own;
    _isAnimation = true;
    _isLocked = true;
    // Cleared before Complete(), so that a listener calling OnHide() does not try to stop the
    // routine that is still running.
    _corFlash = {};
    Complete();
}

void FightGate::Complete() {
    StopSweep();
    _isLocked = false;
    _isAnimation = false;
    EnableAllImages(true);
    GameEvents::OnFinishBonusTap.Raise();
    // The menu is hidden after the listeners have run, so one that calls OnShowMenu() from here
    // would see it closed again.
    OnStopGate.Raise(_damage, _impact, _praise, _praiseText);
    if (_menuSubGame) _menuSubGame->SetActive(false);
    _isLocked = false;
}

}  // namespace game

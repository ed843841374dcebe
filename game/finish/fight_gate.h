#pragma once
// The fight gate on the fight panel: an arrow swings across a dial of sectors, each worth a hit of
// some strength (a percentage of the rival's maximum health). A tap stops it; the chosen sector
// flashes for 0.6 s and only then is the hit handed to the fight (OnStopGate).
#include <memory>
#include <string>
#include <vector>

#include "engine/content/fields.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/ui/image.h"
#include "game/finish/gate_arrow.h"

namespace engine {
class Text;
}  // namespace engine

namespace game {

class VibrationConfig;

// One sector of the fight gate, in the order of the markers.
struct InfoLineGate {
    engine::Ref<engine::Image> Image;
    float Damage = 0;       // percent of the rival's maximum health
    float Impact = 0;       // hit level, its integer part
    float OtherDamage = 0;  // extra percent on the easy boss levels
    float Praise = 0;       // 1 = praise, its integer part
    std::string Text;       // praise text
    void Reflect(engine::Fields& f) {
        f("Image", Image)("Damage", Damage)("Impact", Impact)("OtherDamage", OtherDamage)("Praise", Praise)("Text", Text);
    }
};

class FightGate : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;

    // Damage percent, hit level, praise flag and praise text of the stopped arrow.
    engine::Event<float, int, int, const std::string&> OnStopGate;

    // Shows the gate and starts the sweep (a running sweep is stopped first).
    void OnShowMenu();
    void OnBonusGateMenu() { OnShowMenu(); }
    // The tap: bound to the gate's tap control.
    void OnClickStopArrow();
    void OnHide();
    float GetArrowAngle() const;

    // The sector under an angle: the first marker (in list order) below it; -1 when none is.
    int SectorAt(float angle) const;
    // A sector's percent: Damage, plus OtherDamage on the easy boss levels.
    float SectorPercent(int sector) const;
    // The level about to be played is one of the easy boss levels.
    static bool IsEasyBossLevel();

    bool IsShown() const;
    bool IsLocked() const { return _isLocked; }
    float ChosenDamage() const { return _damage; }
    const std::vector<float>& Angles() const { return angles; }
    const std::vector<InfoLineGate>& Sectors() const { return InfoLine; }

protected:
    void OnEnable() override;
    void Update() override;

private:
    engine::Routine Flash();
    void Complete();
    void StopSweep();
    void EnableAllImages(bool on);

    engine::Ref<engine::Entity> _menuSubGame;
    engine::Ref<engine::Entity> _rootArrow;
    float _speed = 1;
    float _boundsAngleArrow = 60;
    engine::Ref<engine::Text> _textCurrent;
    engine::Ref<engine::Entity> _tapToChoiceText;
    bool _isMyltiplay = false;
    std::shared_ptr<const VibrationConfig> _vibrationSelection;
    bool _isNotificatin = true;
    // Seconds of sweeping without a tap after which the gate stops itself where the arrow is, so a
    // fight never waits for ever on a player who does not tap (0: it waits).
    float _autoStopAfter = 0;
    std::vector<engine::Ref<engine::Entity>> angleMarkers;
    std::vector<float> angles;
    std::vector<InfoLineGate> InfoLine;
    engine::Ref<engine::Image> image;
    engine::RoutineHandle _corArrow;
    engine::RoutineHandle _corFlash;
    bool _isLocked = false;
    bool _isAnimation = false;
    float _timeCor = 0;
    float _untapped = 0;  // unpaused real seconds the current sweep has gone without a tap
    ArrowState _arrowState = ArrowState::None;
    float _damage = 0;
    int _impact = 0;
    int _praise = 0;
    std::string _praiseText;
    float _smoothScale = 1;
    std::string _damageText;
};

}  // namespace game

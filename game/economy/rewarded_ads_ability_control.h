#pragma once
// The guard of a control that grants a reward for a rewarded advert: it shows whether an advert is
// ready (badge, shine and picture while one is, a spinning indicator while not) and blocks the
// control for a second after each click, so a double tap never starts two adverts. Where no advert
// is needed (no ad service, rewarded adverts forced off) the control stays clickable with the
// "not available" look, because it pays at once.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "engine/ui/sprite.h"

namespace engine {
class Animator;
class Button;
}  // namespace engine

namespace game {

class RewardedAdsAbilityControl : public engine::Component {
public:
    static constexpr float TIME_BLOCK = 1.0f;
    static constexpr float INDICATOR_SPEED = 55.0f;  // degrees per second, turning clockwise

    // "_adsIcon", "_indicator", "_glossFX", "_animator", "_adsHide", "_adsShow", "_spriteHideBtn",
    // "_spriteShowBtn", "_rotationEuler", "_button"
    void Reflect(engine::Fields& f) override;

    // The control asks for an advert now (called before it does).
    void OnClick();
    // The same for the guard on `control`'s entity, if it has one.
    static void NotifyClick(const engine::Component* control);
    // Refreshes only the control's picture from the current availability.
    void CheckedAds();
    bool IsBlocked() const { return _blocked; }
    bool LooksAvailable() const { return _looksAvailable; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void LookForAvailability(bool available);
    void ApplyPicture(bool available);
    engine::Routine Block();
    static bool ServiceAvailable();

    engine::Ref<engine::Entity> _adsIcon, _indicator, _glossFX;
    engine::Ref<engine::Animator> _animator;
    std::vector<engine::Ref<engine::Entity>> _adsHide, _adsShow;
    engine::SpritePtr _spriteHideBtn, _spriteShowBtn;
    engine::Vec3 _rotationEuler{0, 0, 0};
    engine::Ref<engine::Button> _button;
    engine::RoutineHandle _corBloking;
    bool _blocked = false;
    bool _looksAvailable = false;
};

}  // namespace game

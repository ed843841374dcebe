#pragma once
// The one build button of the meta screen: shown while the heroine stands in a plot she can pay
// for; pressing it spends the price (or, in its video variant, a rewarded video) and asks the
// location to build.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/sprite.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace game {

struct LocationLevel;
class VibrationConfig;

class BuildButtonComponent : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;

    engine::Event<int, const LocationLevel*> OnSelected;  // id, level
    engine::Event<bool, bool> OnBuild;                    // isFullBuild, isAds
    engine::Event<int, const LocationLevel*> OnBuildPart;  // never raised by the flow

    engine::Text* Text() const { return _text.Get(); }
    int Id() const { return _id; }
    void SetId(int id) { _id = id; }
    int Cost() const { return _cost; }
    void SetCost(int cost) { _cost = cost; }
    const LocationLevel* GetLocationLevel() const { return _locationLevel; }
    void SetLocationLevel(const LocationLevel* level) { _locationLevel = level; }
    bool IsBuild() const { return _isBuild; }
    bool IsShown() const;

    void OnButtonActivated();
    // Offers the build when `amount` (the balance, at most the price) covers the price.
    void ToChekedBuy(int amount);
    void SetPremium(bool isPremium);
    void OnClicked(bool isAds);
    void OnClickUIBuild(bool isAds) { OnClicked(isAds); }
    void ToBuildBuilding(bool isAds);
    void Show();
    void Hide();

protected:
    void Awake() override;
    void Start() override;

private:
    void OnBalanceChanged(int balance);
    void SetLooks(std::size_t index);
    void SetClick(bool isAds);

    engine::Ref<engine::Entity> _rewardedAdsAbilityControl;
    std::shared_ptr<const VibrationConfig> _vibroClick;
    engine::Ref<engine::Text> _text;
    engine::Ref<engine::Entity> _label, _adsIcon, _adsText, _premiumIcon, _glossFx;
    engine::Ref<engine::Image> _hammerIcon;
    std::vector<engine::SpritePtr> _spritesBtn, _spritesHammer;  // [0] is the normal look
    engine::Ref<engine::Entity> _tutorialFinger;
    int _id = 0;
    int _cost = 0;
    const LocationLevel* _locationLevel = nullptr;  // inside the shown location's record
    engine::Ref<engine::Button> _buttonBuy;
    bool _isBuild = false;
    engine::Subscription _click;
};

}  // namespace game

#pragma once
// Praise words: the heroine's praise component picks a text when she earns one (six growing pickups
// in a row, a praised finish bonus) and announces it on the hub; the pop-up on the gameplay panel
// shows it unless the growth bar is up.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/record.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class Text;
class Animator;
class RectTransform;
class CanvasGroup;
}  // namespace engine

namespace game {

class PlayerHandler;

class PraiseSettings : public engine::Record {
public:
    void Reflect(engine::Fields& f) override { f("_praiseText", _praiseText); }
    const std::vector<std::string>& PraiseText() const { return _praiseText; }
    void SetPraiseText(std::vector<std::string> texts) { _praiseText = std::move(texts); }

private:
    std::vector<std::string> _praiseText;
};

class PlayerPraise : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;

    // Announces `popPraise` (the next text when empty) at a screen position, if anybody shows it.
    void InstancePraise(const std::string& popPraise, engine::Vec3 position);
    // A punch of the finish fighter on the same figure landed; with the praise flag it is praised.
    void OnFighterAttack(int praise, const std::string& text);
    int CountBurger() const { return _countBurger; }

protected:
    void Start() override;

private:
    void OnHealthChange(int amount);
    void OnPraisePlayer();
    // Takes the first text, puts it back at the end and writes the new order into the record.
    std::string NextText();
    int PraiseBurger() const;

    std::shared_ptr<PraiseSettings> _praiseSettings;
    engine::Vec3 _positionBossFight{0, 0, 0};
    engine::Vec3 _positionAssUpFinish{0, 0, 0};
    engine::Vec3 _positionEatBurger{0, 0, 0};
    std::deque<std::string> _stackPraise;
    engine::Ref<PlayerHandler> _playerHandler;
    int _countBurger = 0;
};

class PraisePopUpPanel : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;

protected:
    void Start() override;
    void Update() override;

private:
    void OnPraisePlay(const std::string& text, engine::Vec3 position);
    bool BarShown() const;

    engine::Ref<engine::Text> _textPraise;
    engine::Ref<engine::Animator> _animatorPraise;
    engine::Ref<engine::RectTransform> _rectTransformPraise;
    engine::Ref<engine::Entity> _panelBar;
    engine::Ref<engine::CanvasGroup> _canvasGroup;
};

}  // namespace game

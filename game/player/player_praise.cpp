/*
 * Turns things the heroine does into praise texts and shows them in a pop-up. PlayerPraise listens
 * to the PlayerHandler beside it and takes direct calls for fighter hits; its paths meet in
 * InstancePraise, which raises GameEvents::OnPraisePlay with a text and a position.
 * PraisePopUpPanel listens to that event and passes both on to its widgets, so the two components
 * know nothing of each other. Texts come from a rotating queue filled in Start.
 */
#include "game/player/player_praise.h"

#include "engine/anim/animator.h"
#include "engine/content/registry.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/game_events.h"
#include "game/player/player_handler.h"
#include "game/states/player_system.h"

namespace game {

ENGINE_REGISTER_RECORD(PraiseSettings);
ENGINE_REGISTER_COMPONENT(PlayerPraise);
ENGINE_REGISTER_COMPONENT(PraisePopUpPanel);

void PlayerPraise::Reflect(engine::Fields& f) {
    f("_praiseSettings", _praiseSettings)("_positionBossFight", _positionBossFight)(
        "_positionAssUpFinish", _positionAssUpFinish)("_positionEatBurger", _positionEatBurger);
}

void PlayerPraise::Start() {
    if (_praiseSettings)
        for (const std::string& text : _praiseSettings->PraiseText()) _stackPraise.push_back(text);
    _playerHandler = GetComponent<PlayerHandler>();
    if (auto* player = _playerHandler.Get()) {
        Listen(player->OnHealthChange, &PlayerPraise::OnHealthChange);
        Listen(player->OnPraisePlayer, &PlayerPraise::OnPraisePlayer);
    }
}

int PlayerPraise::PraiseBurger() const {
    if (auto* player = _playerHandler.Get())
        if (auto* system = player->GetPlayerSystem())
            if (auto& settings = system->GetPlayerSettings()) return settings->PraiseBurger();
    // With no handler, system or settings record, a default-built PlayerSettings supplies the
    // threshold, which is 6.
    return PlayerSettings().PraiseBurger();
}

void PlayerPraise::OnHealthChange(int amount) {
    // A change of zero or less breaks the run. With a threshold of 6, five gains only count up;
    // the sixth resets the count and praises.
    _countBurger = amount <= 0 ? 0 : _countBurger + 1;
    if (_countBurger < PraiseBurger()) return;
    _countBurger = 0;
    InstancePraise("", _positionEatBurger);
}

void PlayerPraise::OnPraisePlayer() { InstancePraise("", _positionAssUpFinish); }

void PlayerPraise::OnFighterAttack(int praise, const std::string& text) {
    if (praise == 1) InstancePraise(text, _positionBossFight);
}

std::string PlayerPraise::NextText() {
    if (_stackPraise.empty()) return "";
    std::string text = _stackPraise.front();
    _stackPraise.pop_front();
    _stackPraise.push_back(text);
    // From A, B, C this returns A and stores B, C, A, so a component that later starts from the
    // same record begins with B.
    if (_praiseSettings) _praiseSettings->SetPraiseText({_stackPraise.begin(), _stackPraise.end()});
    return text;
}

void PlayerPraise::InstancePraise(const std::string& popPraise, engine::Vec3 position) {
    // Tested before NextText, so no text is used up when nobody listens.
    if (!GameEvents::OnPraisePlay.HasListeners()) return;
    const std::string text = popPraise.empty() ? NextText() : popPraise;
    GameEvents::OnPraisePlay.Raise(text, position);
}

void PraisePopUpPanel::Reflect(engine::Fields& f) {
    f("_textPraise", _textPraise)("_animatorPraise", _animatorPraise)("_rectTransformPraise", _rectTransformPraise)(
        "_panelBar", _panelBar)("_canvasGroup", _canvasGroup);
}

void PraisePopUpPanel::Start() { Listen(GameEvents::OnPraisePlay, &PraisePopUpPanel::OnPraisePlay); }

bool PraisePopUpPanel::BarShown() const { return _panelBar && _panelBar->ActiveInHierarchy(); }

void PraisePopUpPanel::OnPraisePlay(const std::string& text, engine::Vec3 position) {
    // Praise that arrives while the bar is up is dropped, not queued.
    if (BarShown()) return;
    if (auto* t = _textPraise.Get()) t->text = text;
    if (auto* r = _rectTransformPraise.Get()) r->SetAnchoredPosition3D(position);
    if (auto* a = _animatorPraise.Get()) a->SetTrigger("play");
}

void PraisePopUpPanel::Update() {
    // Set each frame, so a pop-up already playing also vanishes when the bar appears.
    if (auto* group = _canvasGroup.Get()) group->alpha = BarShown() ? 0.0f : 1.0f;
}

}  // namespace game

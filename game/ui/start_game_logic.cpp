/*
 * Builds a row of level icons once, in Start, and turns the first press of a level into
 * OnGameStart. Strip works out levels, boss flags and positions from its arguments alone;
 * BuildStrip instantiates the icons under the anchor and dresses them from the saved count. A
 * press arrives through TapToPlayPress or the bound handler, and both end in OnTapToPlay, whose
 * flag blocks repeats until a listened run event clears it.
 */
#include "game/ui/start_game_logic.h"

#include <algorithm>
#include <limits>

#include "engine/anim/animator.h"
#include "engine/content/handlers.h"
#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/game_events.h"
#include "game/core/saves/saves.h"
#include "game/level/level_controller.h"
#include "game/ui/level_panel_info.h"

namespace game {

ENGINE_REGISTER_COMPONENT(StartGameLogic);
ENGINE_REGISTER_HANDLERS(StartGameLogic, {"OnTapToPlay", &StartGameLogic::OnTapToPlay});
ENGINE_REGISTER_COMPONENT(TapToPlayPress);

void StartGameLogic::Reflect(engine::Fields& f) {
    f("IsTapToPlaly", IsTapToPlaly)("_pfLevelAss", _pfLevelAss)("_pfLevelNumber", _pfLevelNumber)(
        "_positionStart", _positionStart)("_positionAssOffset", _positionAssOffset)(
        "_positionNumberOffset", _positionNumberOffset)("_anchorLevelPanel", _anchorLevelPanel);
}

// On its first frame, until it is destroyed.
void StartGameLogic::Start() {
    Listen(GameEvents::OnFinishGame, &StartGameLogic::ClearTap);
    Listen(GameEvents::OnRestartGame, &StartGameLogic::ClearTap);
    Listen(GameEvents::OnGameLose, &StartGameLogic::ClearTap);
    Listen(GameEvents::OnGameStart, &StartGameLogic::ClearTap);
    BuildStrip();
}

std::vector<StartGameLogic::StripIcon> StartGameLogic::Strip(int levelComplete, engine::Vec2 period, engine::Vec2 start,
                                                             engine::Vec2 assOffset, engine::Vec2 numberOffset) {
    std::vector<StripIcon> icons;
    // Integer division finds the start of the group: 7 completed levels give 7 / 6 * 6 + 1 = 7, so
    // the strip shows 7 to 12. A negative count is treated as 0. The type is long long because
    // base + i can pass the int range near its maximum.
    const long long base = (std::max(levelComplete, 0) / LEVEL_PROGRESS_MAX) * LEVEL_PROGRESS_MAX + 1LL;
    engine::Vec2 at{0, 0};
    // The last group of levels a count can reach may hold fewer than six.
    for (int i = 0; i < LEVEL_PROGRESS_MAX && base + i <= std::numeric_limits<int>::max(); ++i) {
        StripIcon icon;
        icon.level = int(base + i);
        icon.boss = LevelController::IsFightLevel(icon.level, period);
        // The icon after a boss needs the boss spacing too. With the default offsets this adds 85
        // - 66 = 19, and the 66 of a normal icon below brings the step to 85.
        if (i > 0 && icons.back().boss) at += assOffset - numberOffset;
        // The position is still zero for the first icon, so it takes the start position whether it
        // is a boss or not.
        if (at == engine::Vec2{0, 0}) at += start;
        else at += icon.boss ? assOffset : numberOffset;
        icon.position = at;
        icons.push_back(icon);
    }
    return icons;
}

void StartGameLogic::BuildStrip() {
    engine::Entity* anchor = _anchorLevelPanel.Get();
    if (!anchor || !_pfLevelAss || !_pfLevelNumber) return;
    const int complete = Saves::LevelComplete().Value();
    const std::vector<StripIcon> strip =
        Strip(complete, Saves::GetPeriodShowBoss(), _positionStart, _positionAssOffset, _positionNumberOffset);
    for (std::size_t i = 0; i < strip.size(); ++i) {
        const StripIcon& icon = strip[i];
        engine::Entity* e = engine::Instantiate(icon.boss ? *_pfLevelAss : *_pfLevelNumber, anchor);
        if (!e) continue;
        if (auto* rect = e->GetComponent<engine::RectTransform>()) rect->SetAnchoredPosition(icon.position);
        auto* info = e->GetComponent<LevelPanleInfo>();
        // Stored even when the instance has no LevelPanleInfo, so an entry of Icons() can be empty
        // and callers have to test it.
        _icons.emplace_back(info);
        if (!info) continue;
        if (auto* line = info->LeftLine.Get()) line->GetEntity().SetActive(false);
        // Left lines are hidden on all icons and the right line on the last one, which leaves
        // right lines just between neighbours.
        if (auto* line = info->RightLine.Get(); line && i + 1 == strip.size()) line->GetEntity().SetActive(false);
        // Levels up to the one about to be played are lit; that one is animated.
        const long long playing = complete + 1LL;
        // With 7 levels completed, playing is 8: icons 7 and 8 take OnSprite, 9 to 12 OffSprite.
        // If the chosen sprite is missing, the template's own image stays.
        if (auto* image = info->ImageLevel.Get())
            if (const auto& sprite = icon.level <= playing ? info->OnSprite : info->OffSprite) image->sprite = sprite;
        if (icon.level == playing)
            if (auto* animator = info->Animator.Get()) {
                // A Stop trigger that is still pending could compete with Play, so it is cleared
                // first.
                animator->ResetTrigger("Stop");
                animator->SetTrigger("Play");
            }
        if (auto* text = info->TextLevel.Get()) text->text = std::to_string(icon.level);
    }
}

void StartGameLogic::OnEnable() { GameEvents::OnInternetConnection.Raise(); }

void StartGameLogic::OnTapToPlay() {
    if (IsTapToPlaly) return;
    GameEvents::OnGameStart.Raise();
    // After the raise: its own listener clears the flag while the run starts.
    IsTapToPlaly = true;
}

void TapToPlayPress::Reflect(engine::Fields& f) { f("_startGameLogic", _startGameLogic); }

void TapToPlayPress::OnPointerDown(engine::PointerEventData&) {
    // With no reference and no StartGameLogic up the hierarchy the press does nothing.
    StartGameLogic* logic = _startGameLogic ? _startGameLogic.Get() : GetComponentInParent<StartGameLogic>();
    if (logic) logic->OnTapToPlay();
}

}  // namespace game

/*
 * Leaves the prize screen in two steps: a click triggers the parent's exit animation and starts a
 * routine, which waits before opening the next win panel. The routine handle doubles as the busy
 * flag, so it is reset when the wait ends and when the component is disabled. The panel is picked
 * from saved progress and game settings read after the wait, not at the click.
 */
#include "game/economy/no_thanks_prize_button.h"

#include "engine/anim/animator.h"
#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/transform.h"
#include "game/core/flow/game_manager.h"
#include "game/core/game_settings.h"
#include "game/core/game_settings_manager.h"
#include "game/core/saves/data_provider.h"
#include "game/core/saves/saves.h"
#include "game/level/level_controller.h"
#include "game/ui/ui.h"

namespace game {

ENGINE_REGISTER_COMPONENT(NoThanksPrizeButton);

PanelId NoThanksPrizeButton::NextPanel(int levelComplete, float giftProgress, float giftStepFirst, float giftStep,
                                       engine::Vec2 bossPeriod, bool winPanelFirst) {
    // A count of 5 still uses the first step; 6 is the first to use the regular one.
    const float step = levelComplete > 5 ? giftStep : giftStepFirst;
    // Progress 80 with step 20 reaches 100, so even a boss level goes on to a win panel; with step
    // 15 it gives 95 and opens the gate.
    if (giftProgress + step < 100 && LevelController::IsFightLevel(levelComplete, bossPeriod)) return PanelId::WinGate;
    return winPanelFirst ? PanelId::WinPanel : PanelId::WinPanelSecond;
}

void NoThanksPrizeButton::OnClick() {
    if (_corClose) return;
    if (engine::Transform* parent = GetTransform().Parent())
        if (auto* animator = parent->GetEntity().GetComponent<engine::Animator>()) animator->SetTrigger(OUT);
    if (IsActiveAndEnabled()) _corClose = StartRoutine(Close());
}

engine::Routine NoThanksPrizeButton::Close() {
    co_await engine::WaitForSeconds{0.8f};
    _corClose = {};
    auto* manager = GameSettingsManager::Instance();
    const GameSettings* s = manager ? manager->GetGameSettings() : nullptr;
    const GameSettings defaults;
    // Without a manager or loaded settings, the default-constructed settings supply the gift
    // steps.
    const GameSettings& g = s ? *s : defaults;
    GameManager* game = GameManager::Instance();
    const int coins = game ? game->CoinLevel() : 0;
    const PanelId next = NextPanel(Saves::LevelComplete().Value(), Saves::GiftProgress().Value(),
                                   g._giftProgressDeltaFirst, g._giftProgressDelta, Saves::GetPeriodShowBoss(),
                                   Saves::IsWinPanelFirstValue());
    if (UI* ui = UI::Instance()) ui->Open(next, std::make_shared<DataProvider>(coins));
}

}  // namespace game

#pragma once
// Leaves the prize screen for the win screens with the coins of the level just won: the boss-win
// screen when that level was a boss level and its gift step leaves the gift bar short of full,
// else the win screen of the remote variant.
#include "engine/core/routine.h"
#include "game/ui/buttons.h"

namespace game {

class NoThanksPrizeButton : public ButtonClickHandler {
public:
    static constexpr const char* OUT = "Out";

    // Once while the screen is up.
    void OnClick();
    // Where the win flow goes on after the prize screen, for the level count after the win.
    static PanelId NextPanel(int levelComplete, float giftProgress, float giftStepFirst, float giftStep,
                             engine::Vec2 bossPeriod, bool winPanelFirst);

protected:
    void ClickHandler() override { OnClick(); }
    void OnDisable() override { _corClose = {}; }

private:
    engine::Routine Close();
    engine::RoutineHandle _corClose;
};

}  // namespace game

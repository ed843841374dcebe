#pragma once
// The continue control of the regular win screens and the retry control of the lose screen: both
// move the game on through a scene reload (the level counter decides which level comes next).
#include "game/ui/buttons.h"

namespace game {

class GameplayWinPanel : public ButtonClickHandler {
public:
    // Continue, once per opening of its panel.
    void OnClick();

protected:
    void OnEnable() override { _clicked = false; }
    void ClickHandler() override { OnClick(); }

private:
    bool _clicked = false;
};

class GameplayLosePanel : public ButtonClickHandler {
public:
    void OnClick();

protected:
    void ClickHandler() override { OnClick(); }
};

}  // namespace game

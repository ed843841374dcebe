#pragma once
// The rate request: stars light up to the one pressed and reveal the confirm control; a low
// rating closes the request after a short pause, a high one sends the player to the store page.
#include <string>
#include <vector>

#include "engine/content/fields.h"
#include "engine/core/component.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "game/ui/buttons.h"

namespace game {

class RateUsPanel : public engine::Component {
public:
    static constexpr float DELAY_CLOSE = 0.7f;

    // "_window", "_googlePlayUrl" (empty: the store page of the game settings), "_imagesStar",
    // "_whiteSprite", "_alphaBtn"
    void Reflect(engine::Fields& f) override;

    void OnClickStart(int count);  // a star, numbered from 1
    void OnClickLittleStars();
    void GoURL();
    void OnClickBack();
    bool Closing() const { return _close.IsRunning(); }

private:
    engine::Routine CloseAfterDelay();
    void Leave(bool hide);

    engine::Ref<engine::Entity> _window;
    std::string _googlePlayUrl;
    std::vector<engine::Ref<engine::Image>> _imagesStar;
    engine::SpritePtr _whiteSprite;
    engine::Ref<engine::CanvasGroup> _alphaBtn;
    engine::RoutineHandle _close;
};

// One star of the rate request.
class RateStarButton : public ButtonClickHandler {
public:
    void Reflect(engine::Fields& f) override;  // "_button", "_count"

protected:
    void ClickHandler() override;

private:
    int _count = 1;
};

}  // namespace game

/*
 * Waits for the meta controller, opens the location panel with what SetData stored, then fades the
 * image and destroys its entity. SetData has to arrive before the wait ends, since without a
 * location no panel is opened.
 */
#include "game/meta/fade_location.h"

#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/ui/image.h"
#include "game/core/enums.h"
#include "game/meta/meta_game_controller.h"
#include "game/ui/ui.h"

namespace game {

ENGINE_REGISTER_COMPONENT(FadeLocation);

void FadeLocation::Reflect(engine::Fields& f) { f("_image", _image)("_duration", _duration)("_timeout", _timeout); }

void FadeLocation::SetData(const DataPtr& data) {
    if (data) _location = data->GetData<std::shared_ptr<const Location>>();
}

void FadeLocation::OnEnable() {
    if (!_image) _image.Reset(GetComponent<engine::Image>());
    StartRoutine(Run());
}

engine::Routine FadeLocation::Run() {
    float waited = 0;
    // Unscaled time lets the wait run out even while game time is paused. After a timeout the code
    // logs the error and still goes on to the fade.
    while (!MetaGameController::Instance() && waited < _timeout) {
        waited += engine::Time::UnscaledDeltaTime();
        engine::NextFrame frame;
        co_await frame;
    }
    if (!MetaGameController::Instance()) {
        engine::Log::Error("the meta scene did not come up; back to the start screen");
    } else if (_location) {
        // One frame for the meta controller to open the location screen first.
        engine::NextFrame frame;
        co_await frame;
        if (UI* ui = UI::Instance()) ui->Open(PanelId::Location, std::make_shared<DataProvider>(_location));
    }
    float t = 0;
    const engine::Color start = _image ? _image->color : engine::Color{0, 0, 0, 1};
    // A zero _duration skips the loop, so the division is never by zero; at 0.1 of 0.4 seconds
    // alpha is three quarters of its start.
    while (_image && t < _duration) {
        t += engine::Time::UnscaledDeltaTime();
        _image->color = engine::Color::Lerp(start, {start.r, start.g, start.b, 0}, t / _duration);
        engine::NextFrame frame;
        co_await frame;
    }
    engine::Destroy(&GetEntity());
}

}  // namespace game

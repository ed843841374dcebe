#include "game/core/vibro_button.h"

#include "engine/content/fields.h"
#include "engine/content/registry.h"
#include "engine/ui/button.h"
#include "game/saves/saves.h"

namespace game {

void VibroButton::Reflect(engine::Fields& f) { f("_on", _on)("_off", _off)("_image", _image); }

void VibroButton::Start() {
    if (auto* button = GetComponent<engine::Button>()) {
        _button = button;
        Listen(button->onClick, &VibroButton::OnClick);
    }
    Refresh();
}

void VibroButton::OnClick() {
    auto& setting = Saves::VibrationSetting();
    setting.SetValue(setting.Value() == 0 ? 1 : 0);
    Refresh();
}

void VibroButton::Refresh() {
    engine::Image* image = _image.Get();
    if (!image) return;
    const engine::SpritePtr& picture = Saves::VibrationSetting().Value() == 1 ? _on : _off;
    if (picture) image->sprite = picture;
}

ENGINE_REGISTER_COMPONENT(VibroButton);

}  // namespace game

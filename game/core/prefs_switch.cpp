/*
 * Keeps a picture in step with a persisted integer: clicks and outside changes both end in
 * Refresh, which reads the value anew.
 */
#include "game/core/prefs_switch.h"

#include "engine/content/fields.h"
#include "engine/ui/button.h"

namespace game {

void PrefsSwitch::Reflect(engine::Fields& f) { f("_on", _on)("_off", _off)("_image", _image); }

void PrefsSwitch::Start() {
    if (auto* button = GetComponent<engine::Button>()) Listen(button->onClick, &PrefsSwitch::OnClick);
    Listen(Setting().OnChanged, [this](int32_t) { Refresh(); });
    // No change event announces the value already stored, so the first picture is drawn here.
    Refresh();
}

void PrefsSwitch::OnClick() {
    PrefsInt& setting = Setting();
    setting.SetValue(setting.Value() == 0 ? 1 : 0);
    Refresh();
}

void PrefsSwitch::Refresh() {
    engine::Image* image = _image.Get();
    if (!image) return;
    const engine::SpritePtr& picture = Setting().Value() == 1 ? _on : _off;
    if (picture) image->sprite = picture;
}

}  // namespace game

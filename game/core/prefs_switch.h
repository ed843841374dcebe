#pragma once
// An on/off switch of the settings: shows _on while its persisted value is 1 and _off otherwise,
// and a click on the Button of its entity flips the value (stored at once). The picture follows
// every change of the value, so two switches of one setting (the settings panel and the pause
// overlay) always agree.
#include "engine/core/component.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "game/core/saves/prefs_value.h"

namespace game {

class PrefsSwitch : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;  // "_on", "_off", "_image"
    void OnClick();

protected:
    void Start() override;
    virtual PrefsInt& Setting() const = 0;

private:
    void Refresh();

    engine::SpritePtr _on;
    engine::SpritePtr _off;
    engine::Ref<engine::Image> _image;
};

}  // namespace game

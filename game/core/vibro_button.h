#pragma once
// The vibration switch of the settings screen: shows _on or _off after Saves.VibrationSetting, and
// a click on the Button of its entity flips the setting (stored at once).
#include "engine/core/component.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"

namespace engine {
class Button;
}

namespace game {

class VibroButton : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;  // "_on", "_off", "_image"
    void OnClick();

protected:
    void Start() override;

private:
    void Refresh();

    engine::SpritePtr _on;
    engine::SpritePtr _off;
    engine::Ref<engine::Image> _image;
    engine::Ref<engine::Button> _button;
};

}  // namespace game

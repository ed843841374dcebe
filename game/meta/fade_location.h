#pragma once
// The black fade that covers the switch into the meta-game: it waits until the meta scene is up,
// hands the location to the location screen, fades out and removes itself.
#include <memory>

#include "engine/core/component.h"
#include "game/meta/location.h"
#include "game/ui/panel.h"

namespace engine {
class Image;
}

namespace game {

class FadeLocation : public engine::Component, public IDataConsumer {
public:
    void Reflect(engine::Fields& f) override;  // "_image", "_duration", "_timeout"
    void SetData(const DataPtr& data) override;

protected:
    void OnEnable() override;

private:
    engine::Routine Run();

    engine::Ref<engine::Image> _image;
    float _duration = 0.4f;  // seconds of fading out
    float _timeout = 10;     // seconds to wait for the meta scene before giving up
    std::shared_ptr<const Location> _location;
};

}  // namespace game

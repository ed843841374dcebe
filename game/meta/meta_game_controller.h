#pragma once
// The meta scene's controller: loaded on top of the level scene, it switches the level's light,
// camera and interface input off, opens the location screen and carries the events between the
// plots, the walking heroine and the location.
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/scene_singleton.h"

namespace engine {
class Canvas;
class Image;
}  // namespace engine

namespace game {

class MetaGameController : public engine::Component, public engine::SceneSingleton<MetaGameController> {
public:
    static constexpr float TIME_DURATION_ALPHA = 0.3f;
    static constexpr float TIME_DELAY_ALPHA = 0.3f;

    void Reflect(engine::Fields& f) override;  // "_fadeImage", "_canvas"

    engine::Event<> OnActiveMoveTutorial;
    engine::Event<> OnDeactiveMoveTutorial;
    engine::Event<const std::string&> OnBuildMeta;      // a plot offers its building (scene name)
    engine::Event<const std::string&> OnBuildMetaExit;  // the heroine left it, or it was built
    bool IsWorldClickBuild = false;

    engine::Image* FadeImage() const { return _fadeImage.Get(); }
    // Dims the screen to black at alpha 0.6 after a short wait.
    void ToFadeImage();
    void HideFadeImage();
    // The layer of `root` and of everything below it.
    static void SetLayerBuiildings(engine::Entity& root, int layer);

protected:
    void Awake() override { ClaimInstance(this); }
    void Start() override;

private:
    engine::Routine FadeIn();

    engine::Ref<engine::Image> _fadeImage;
    engine::Ref<engine::Canvas> _canvas;
    engine::RoutineHandle _fade;
};

// Blends an image from its colour to `target` over `duration` seconds (once per end of frame) after
// waiting `delay` seconds, then sets the target exactly. Shared by the entry button and the meta
// controller.
engine::Routine FadeImageTo(engine::Ref<engine::Image> image, engine::Color from, engine::Color target, float delay,
                            float duration);

}  // namespace game

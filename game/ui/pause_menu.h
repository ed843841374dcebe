#pragma once
// The pause overlay. Esc pauses the game (the engine's game pause: the game clock stops and the
// sound is held) and shows `_overlay`; Esc again, its resume control or a click anywhere on it
// resumes. It sits on a canvas of its own above every other, so whatever is on screen the way back
// is one click, and it never outlives its scene with the game held: switched off or unloaded, it
// resumes. Losing the focus or being minimised pauses the engine without it and resumes with the
// window.
#include "engine/content/fields.h"
#include "engine/core/component.h"
#include "engine/core/scene_singleton.h"

namespace game {

class PauseMenu : public engine::Component, public engine::SceneSingleton<PauseMenu> {
public:
    void Reflect(engine::Fields& f) override;  // "_overlay"

    void Pause();
    void Resume();
    void Toggle();
    bool IsShown() const;

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    engine::Ref<engine::Entity> _overlay;
    bool _paused = false;  // this menu holds the game pause
};

}  // namespace game

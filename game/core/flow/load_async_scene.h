#pragma once
// The start-up loader: fixes the frame rate, waits for the privacy consent and loads the game scene.
#include <memory>

#include "engine/content/fields.h"
#include "engine/core/component.h"
#include "engine/core/scene.h"
#include "game/core/enums.h"

namespace game {

class PrivacyPolicyComponent;

ENGINE_ENUM(LoadMode, Single, Additive)

class LoadAsyncScene : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;  // "_scene", "_mode", "_privacyPolisy", "_isAutoInit"

    // Starts loading `_scene` at once (for a loader that does not start by itself).
    void LoadSceneGame();

protected:
    void Awake() override;
    void Start() override;

private:
    engine::Routine WaitForConsent();
    engine::Routine Load();

    SceneName _scene = SceneName::Game;
    LoadMode _mode = LoadMode::Single;
    engine::Ref<PrivacyPolicyComponent> _privacyPolisy;
    bool _isAutoInit = true;
    std::shared_ptr<engine::AsyncOperation> _asyncOperation;
};

}  // namespace game

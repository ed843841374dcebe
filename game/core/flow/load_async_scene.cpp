/*
 * Takes the player from start-up to the configured scene. Start either loads at once, when the
 * saved consent value is non-zero, or runs a routine that shows the window and checks the value
 * frame by frame until it is 1. Both paths end in LoadSceneGame, where the shared _asyncOperation
 * handle tells whether a load has begun.
 */
#include "game/core/flow/load_async_scene.h"

#include "engine/content/registry.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "game/core/saves/saves.h"
#include "game/services/privacy_policy.h"

namespace game {

ENGINE_REGISTER_COMPONENT(LoadAsyncScene);

void LoadAsyncScene::Reflect(engine::Fields& f) {
    f("_scene", _scene)("_mode", _mode)("_privacyPolisy", _privacyPolisy)("_isAutoInit", _isAutoInit);
}

void LoadAsyncScene::Awake() {
    // The window paces frames to the target rate itself (no vertical sync to switch off).
    engine::Time::SetTargetFrameRate(60);
}

void LoadAsyncScene::Start() {
    // With the flag off nothing starts here; the load then waits for an outside call to
    // LoadSceneGame.
    if (!_isAutoInit) return;
    if (Saves::PrivacyPolicy().Value() != 0) LoadSceneGame();
    else StartRoutine(WaitForConsent());
}

void LoadAsyncScene::LoadSceneGame() {
    if (_asyncOperation) return;  // one load per launch
    StartRoutine(Load());
}

engine::Routine LoadAsyncScene::WaitForConsent() {
    if (_privacyPolisy) _privacyPolisy->Show();
    while (Saves::PrivacyPolicy().Value() != 1) co_await engine::EndOfFrame{};
    if (_privacyPolisy) _privacyPolisy->Hide();
    LoadSceneGame();
}

engine::Routine LoadAsyncScene::Load() {
    auto mode = _mode == LoadMode::Additive ? engine::LoadSceneMode::Additive : engine::LoadSceneMode::Single;
    _asyncOperation = engine::World::Get().LoadSceneAsync(static_cast<int>(_scene), mode);
    // This local copy shares ownership, so the operation outlives the waits below whatever happens
    // to the member.
    auto op = _asyncOperation;
    while (!op->isDone) co_await engine::NextFrame{};
}

}  // namespace game

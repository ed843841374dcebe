// How the game manager places the heroine in a freshly loaded level: her template from the game
// assets at the respawn point, then the state machine, the touch steering and the camera set up with
// her. Installed when the program starts.
#include "engine/core/world.h"
#include "game/core/game_assets.h"
#include "game/core/game_manager.h"
#include "game/player/camera_controller.h"
#include "game/player/player_handler.h"
#include "game/player/touch_input.h"
#include "game/states/player_system.h"

namespace game {

namespace {

engine::Component* SpawnHeroine(GameManager&, engine::Transform& respawn) {
    GameAssets* assets = GameAssets::Instance();
    if (!assets || !assets->PfPlayerTransform) return nullptr;
    engine::World& world = engine::World::Get();
    auto* system = world.FindObjectOfType<PlayerSystem>();
    std::shared_ptr<const PlayerSettings> settings = system ? system->GetPlayerSettings() : nullptr;
    if (!settings) settings = std::make_shared<PlayerSettings>();
    const engine::Vec2 healths{static_cast<float>(settings->MaxXP()), static_cast<float>(settings->MinXp())};
    PlayerHandler* player = PlayerHandler::CreatePlayer(*assets->PfPlayerTransform, healths, system, &respawn);
    if (!player) return nullptr;
    if (system) system->Setup(player);
    auto* touch = system && system->GetTouchInput() ? system->GetTouchInput() : world.FindObjectOfType<TouchInput>();
    if (touch) touch->SetPlayerTransform(&player->GetTransform());
    auto* camera = system && system->GetCameraController() ? system->GetCameraController()
                                                           : world.FindObjectOfType<CameraController>();
    if (camera) camera->Setup(player, respawn.LocalPosition());
    return player;
}

[[maybe_unused]] const bool kInstalled = (GameManager::SetHeroineSpawner(&SpawnHeroine), true);

}  // namespace

}  // namespace game

// How the game manager places the heroine in a freshly loaded level: her template from the game
// assets at the respawn point with the manager's player settings, then the manager's state machine,
// touch steering and follow camera set up with her. Installed when the program starts.
#include "game/core/flow/game_manager.h"
#include "game/core/game_assets.h"
#include "game/player/camera_controller.h"
#include "game/player/player_handler.h"
#include "game/player/touch_input.h"
#include "game/states/player_system.h"

namespace game {

namespace {

engine::Component* SpawnHeroine(GameManager& manager, engine::Transform& respawn) {
    GameAssets* assets = GameAssets::Instance();
    if (!assets || !assets->PfPlayerTransform) return nullptr;
    std::shared_ptr<const PlayerSettings> settings = manager.PlayerSettings();
    if (!settings) settings = std::make_shared<PlayerSettings>();
    const engine::Vec2 healths{static_cast<float>(settings->MaxXP()), static_cast<float>(settings->MinXp())};
    PlayerSystem* system = manager.PlayerSystem();
    PlayerHandler* player = PlayerHandler::CreatePlayer(*assets->PfPlayerTransform, healths, system, &respawn);
    if (!player) return nullptr;
    if (system) system->Setup(player);
    if (TouchInput* touch = manager.TouchInput()) touch->SetPlayerTransform(&player->GetTransform());
    if (CameraController* camera = manager.CameraFollow()) camera->Setup(player, respawn.LocalPosition());
    return player;
}

[[maybe_unused]] const bool kInstalled = (GameManager::SetHeroineSpawner(&SpawnHeroine), true);

}  // namespace

}  // namespace game

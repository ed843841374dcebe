/*
 * Brings a run up: claims the manager instance, fills in first-launch saves, applies the growth
 * variant, gets the level loaded, then places the heroine and announces the level. LevelLoadAsyns
 * is reached through the level manager's event, or directly when the scene has no level manager.
 * The spawner and service hooks are static and shared by all managers, so they outlast a scene
 * reload and need installing before Start runs. The gift pace is copied into the game settings,
 * where the win panel choice reads it.
 */
#include "game/core/flow/game_manager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/ui/event_system.h"
#include "game/core/game_events.h"
#include "game/core/game_settings_manager.h"
#include "game/core/level_manager.h"
#include "game/core/saves/saves.h"
#include "game/player/camera_controller.h"
#include "game/player/player_settings.h"
#include "game/player/touch_input.h"
#include "game/states/player_system.h"

namespace game {

ENGINE_REGISTER_COMPONENT(GameManager);

namespace {
constexpr const char* kApplicationVersion = "1.0.0";
constexpr int kUntouchedCullLayer = 4;
constexpr float kLayerCullDistance = 120;

// Built on first use, so a hook can be installed during static initialisation whatever the order
// of the source files.
HeroineSpawner& Spawner() {
    static HeroineSpawner spawner;
    return spawner;
}
GameManagerServices& InstalledServices() {
    static GameManagerServices services;
    return services;
}
}  // namespace

void GameManager::Reflect(engine::Fields& f) {
    f("cameraFollow", _cameraFollow)("_playerSettings", _playerSettings)("_touchSettings", _touchSettings)(
        "_playerSystem", _playerSystem)("_touchInput", _touchInput)("_directionLight", _directionLight)(
        "_eventSystem", _eventSystem)("_bannerGame", _bannerGame)("_selectedPlayer", _selectedPlayer)(
        "_connectionProbe", _connectionProbe)("_assGrowSettingsDefault", _assGrowSettingsDefault)(
        "_assGrowSettingsFirst", _assGrowSettingsFirst)("_assGrowSettingsSecond", _assGrowSettingsSecond);
    f("_followCamera", _followCamera);
}

void GameManager::SetCameraFollow(game::CameraController* c) { _cameraFollow.Reset(c); }
void GameManager::SetPlayerSystem(game::PlayerSystem* s) { _playerSystem.Reset(s); }
void GameManager::SetTouchInput(game::TouchInput* t) { _touchInput.Reset(t); }

// Values are copied into the shared record instead of swapping the pointer, so components already
// holding that record see the change. If the default or the chosen variant is missing, the record
// stays as it was.
void GameManager::ApplyGrowVariant() {
    const auto& variant = Saves::IsGrowAssFirstValue() ? _assGrowSettingsFirst : _assGrowSettingsSecond;
    if (_assGrowSettingsDefault && variant) _assGrowSettingsDefault->CopyFrom(*variant);
}

void GameManager::SetHeroineSpawner(HeroineSpawner spawner) { Spawner() = std::move(spawner); }
const HeroineSpawner& GameManager::GetHeroineSpawner() { return Spawner(); }
void GameManager::SetServices(GameManagerServices services) { InstalledServices() = std::move(services); }

void GameManager::Awake() {
    // The newest manager becomes Instance(), so one from a reloaded scene replaces its
    // predecessor.
    ClaimInstance(this, Claim::TakeOver);
    GameEvents::OnGamePalitra.Raise();
}

void GameManager::Start() {
    if (Saves::IsFirstApplicationStart()) {
        if (InstalledServices().firstApplicationStart) InstalledServices().firstApplicationStart();
        Saves::SelectedStoreItem().SetValue(_selectedPlayer);
        Saves::ApplicationVersion().SetValue(kApplicationVersion);
    }
    ApplyGrowVariant();
    engine::Time::SetTargetFrameRate(60);
    if (LevelManager* levels = LevelManager::Instance()) {
        // Subscribed before LoadLevel, so a load that finishes at once is not missed.
        Listen(LevelManager::OnLevelLoadAsync, &GameManager::LevelLoadAsyns);
        levels->LoadLevel();
    } else {
        LevelLoadAsyns();  // the level is part of the scene
    }
    CheckDifferentNumLevels();
    // Start has applied the current variant; this reapplies it when the saved value changes later.
    Listen(Saves::ValueGrowAss().OnChanged, &GameManager::OnValueGrowAssChanged);
    if (engine::Camera* camera = engine::Camera::Main()) {
        auto& distances = camera->layerCullDistances;
        // Sized so that indices 0 to 31 exist. Layer 4 keeps its present distance, or 0 if the
        // entry is new.
        distances.resize(32, 0.0f);
        for (int layer = 0; layer < int(distances.size()); ++layer)
            if (layer != kUntouchedCullLayer) distances[layer] = kLayerCullDistance;
    }
}

void GameManager::LevelLoadAsyns() {
    if (_bannerGame) _bannerGame->SetActive(true);
    if (InstalledServices().loadBanner) InstalledServices().loadBanner();
    engine::Entity* respawn = engine::World::Get().FindWithTag("Respawn");
    if (!respawn) {
        // Without a start point the level cannot be played; leave it unannounced rather than
        // placing the heroine at a guess.
        engine::Log::Error("level \"" + LevelManager::Namelevel + "\" has no entity tagged \"Respawn\"");
        return;
    }
    // The heroine is placed before OnGameLoad, so its listeners can find her through
    // PlayerHandler(). With no spawner installed the level is still announced.
    if (const HeroineSpawner& spawn = Spawner()) _playerHandler.Reset(spawn(*this, respawn->GetTransform()));
    GameEvents::OnGameLoad.Raise();
}

// The bar cycles: k is how many wins fill it, and the remainder of the count by k gives the filled
// steps. Up to level x the step is z, counted from 0; past it the step is w, counted from x. With
// x = 5 and w = 30, k is 4, so level 11 is 6 past x, 6 mod 4 = 2, and the bar shows 60.
float GameManager::GiftProgressFor(engine::Vec4 v, int levelComplete) {
    const float x = v.x, z = v.z, w = v.w;
    if (x < float(levelComplete)) {
        // A step of zero or less means an empty bar, and keeps the division below from dividing by
        // zero.
        if (w <= 0) return 0;
        const int k = int(std::ceil(100.0f / w));
        const float since = std::clamp(float(levelComplete) - x, 0.0f, 2147483648.0f);
        return w * std::fmod(since, float(k));
    }
    if (z <= 0) return 0;
    const int k = int(std::ceil(100.0f / z));
    // A negative count is treated as 0. With z = 25, k is 4 and level 5 gives 1 * 25 = 25.
    return z * float(std::clamp(levelComplete, 0, std::numeric_limits<int>::max()) % k);
}

void GameManager::CheckDifferentNumLevels() {
    const engine::Vec4 period = Saves::GetPeriodGift();
    if (auto* settings = GameSettingsManager::Instance())
        if (GameSettings* s = settings->GetGameSettings()) {
            s->_giftProgressDelta = period.w;
            s->_giftProgressDeltaFirst = period.z;
        }
    // Overwrites the stored progress with one derived from the completed count, so it agrees with
    // the pace just copied into the settings.
    Saves::GiftProgress().SetValue(GiftProgressFor(period, Saves::LevelComplete().Value()));
}

engine::Routine GameManager::CheckInternetConnection(std::function<void(bool)> callback) {
    // Both the fallback and the reference live in this routine's frame, so they stay valid while
    // the probe is awaited.
    ConnectionProbeSettings defaults;
    const ConnectionProbeSettings& s = _connectionProbe ? *_connectionProbe : defaults;
    engine::Routine probe = ProbeConnection(s._url, s._timeoutSeconds, std::move(callback));
    co_await probe;
}

}  // namespace game

#include "game/core/level_manager.h"

#include <cstdint>

#include "engine/content/json.h"
#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/core/game_events.h"
#include "game/core/game_settings_manager.h"
#include "game/saves/saves.h"

namespace game {

ENGINE_REGISTER_COMPONENT(LevelManager);

namespace {
const engine::Vec3 kOrigin{0, 0, 0};
const engine::Quat kNoRotation{1, 0, 0, 0};
}  // namespace

void LevelManager::Reflect(engine::Fields& f) {
    f("_numberlevelLoop", _numberlevelLoop)("_enviroment", _enviroment);
}

int LevelManager::PoolSlot(int n, int poolSize, int loop) {
    if (poolSize <= 0) return -1;
    if (n < 0) n = 0;
    if (n / poolSize < 1) return n;
    if (loop < 0 || loop >= poolSize) loop = 0;  // a loop start outside the pool replays it all
    const int span = poolSize - loop;
    return n - ((n - loop) / span) * span;
}

void LevelManager::Awake() {
    if (!ClaimInstance(this)) {
        // The game scene was reloaded and the first manager survived it.
        engine::World::Get().Destroy(&GetEntity());
        return;
    }
    engine::World::Get().DontDestroyOnLoad(&GetEntity());

    if (auto* settings = GameSettingsManager::Instance())
        if (const LevelSettings* levels = settings->GetLevelSettings()) _levelPool = levels->levels;
    if (_levelPool.empty()) engine::Log::Error("the level pool is empty: no level can be placed");
    if (!_levelPool.empty() && (_numberlevelLoop < 0 || _numberlevelLoop >= int(_levelPool.size())))
        engine::Log::Error("_numberlevelLoop " + std::to_string(_numberlevelLoop) + " is outside the level pool of " +
                           std::to_string(_levelPool.size()) + "; the whole pool repeats");

    Listen(GameEvents::OnRestartGame, &LevelManager::RestartGame);
    Listen(GameEvents::OnAllRestartGame, &LevelManager::LoseGame);
    Listen(GameEvents::OnGameLose, &LevelManager::LoseGame);

    const int index = PoolIndex(Saves::LevelComplete().Value());
    if (index < 0) return;
    _assetReferenceLast = _levelPool[index];
    auto load = engine::Addressables::LoadTemplateAsync(_assetReferenceLast);
    _loads[_assetReferenceLast] = load;
    engine::Ref<LevelManager> self(this);
    // A failed load still ends the wait: the placement then reports the bad level. A placement
    // asked for meanwhile happens at once, as the template arrives.
    load->completed = [self](engine::TemplateLoad&) {
        if (!self) return;
        self->_isFirstLevelLoad = true;
        if (self->_placeOnLoad) {
            self->_placeOnLoad = false;
            self->Place(self->PoolIndex(Saves::LevelComplete().Value()));
        }
    };
}

void LevelManager::OnDestroy() {
    if (!HoldsInstance(this)) return;  // a duplicate placed nothing
    if (_level) {
        ReleaseLevel(_level.Get());
        ReleaseAsset(_assetReferenceLast);
        ReleaseAsset(_assetReferenceNext);
        _level.Reset();
    }
}

void LevelManager::LoadLevel() {
    if (_levelPool.empty()) return;
    if (_isFirstLevelLoad) Place(PoolIndex(Saves::LevelComplete().Value()));
    else _placeOnLoad = true;
}

void LevelManager::ReleaseLevel(engine::Entity* level) {
    if (level) engine::Addressables::ReleaseInstance(level);  // not one of ours: left alone
}

int LevelManager::PoolIndex(int n) {
    engine::Entity* current = _level.Get();
    if (!current) current = engine::World::Get().FindWithTag("Level");
    ReleaseLevel(current);
    if (_levelTemp) ReleaseLevel(_levelTemp.Get());
    return PoolSlot(n, int(_levelPool.size()), _numberlevelLoop);
}

std::shared_ptr<engine::TemplateLoad> LevelManager::LoadedAsset(const std::string& path) const {
    auto it = _loads.find(path);
    if (it == _loads.end() || it->second->released || it->second->status == engine::AsyncStatus::Failed) return nullptr;
    return it->second;
}

void LevelManager::ReleaseAsset(const std::string& path) {
    auto it = _loads.find(path);
    if (it == _loads.end()) return;
    engine::Addressables::Release(it->second);
    _loads.erase(it);
}

void LevelManager::Place(int index) {
    if (index < 0 || index >= int(_levelPool.size())) return;
    const std::string reference = _nextLevel ? _assetReferenceNext : _levelPool[index];
    _assetReferenceLast = reference;
    auto load = LoadedAsset(reference);
    engine::Ref<LevelManager> self(this);
    auto placed = [self, reference](engine::InstanceRequest& r) {
        if (r.status != engine::AsyncStatus::Succeeded || !r.result) {
            engine::Log::Error("level \"" + reference + "\" could not be placed: " + r.error);
            return;
        }
        if (!self) {
            engine::Addressables::ReleaseInstance(r.result.Get());
            return;
        }
        engine::Entity* level = r.result.Get();
        self->_level.Reset(level);
        if (self->_enviroment) level->GetTransform().SetParent(&self->_enviroment->GetTransform(), false);
        Namelevel = level->Name();
        OnLevelLoadAsync.Raise();
    };
    // A template already here (the preloaded next level, the first one just arrived) is placed at
    // once: the start panel shows in the frame after the request.
    if (load && load->status == engine::AsyncStatus::Succeeded) {
        placed(*engine::Addressables::InstantiateLoaded(*load, kOrigin, kNoRotation));
    } else {
        auto placing = load ? engine::Addressables::InstantiateAsync(load, kOrigin, kNoRotation)
                            : engine::Addressables::InstantiateAsync(reference, kOrigin, kNoRotation);
        placing->completed = placed;
    }

    // After the last level a win can count (Add saturates) comes that level again. The old levels
    // went before this placement; the one just placed stays.
    const int next = PoolSlot(Saves::PlayingLevel(), int(_levelPool.size()), _numberlevelLoop);
    if (next < 0) return;
    _assetReferenceNext = _levelPool[next];
    if (LoadedAsset(_assetReferenceNext)) return;
    auto preload = engine::Addressables::LoadTemplateAsync(_assetReferenceNext);
    _loads[_assetReferenceNext] = preload;
    preload->completed = [self](engine::TemplateLoad& t) {
        if (!self || t.status != engine::AsyncStatus::Succeeded || t.released) return;
        auto it = self->_loads.find(t.path);
        if (it != self->_loads.end() && it->second.get() == &t) self->_nextLevel = it->second;
    };
}

void LevelManager::RestartGame() {
    _levelTemp = _level;
    // Keep the template when the next level is the same entry (a pool of one, or a loop onto it).
    if (_nextLevel && _assetReferenceLast != _assetReferenceNext) ReleaseAsset(_assetReferenceLast);
}

void LevelManager::LoseGame() { _nextLevel = nullptr; }

}  // namespace game

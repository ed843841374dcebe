#pragma once
// Decides which authored level comes next, places one instance of it, and preloads the template
// of the level after it so that the reload after a win places the next level without waiting. It
// survives scene reloads, and with it the level content it placed.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/addressables.h"
#include "engine/content/fields.h"
#include "engine/content/template.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/scene_singleton.h"

namespace game {

class LevelManager : public engine::Component, public engine::SceneSingleton<LevelManager> {
public:
    // "_numberlevelLoop", "_enviroment" (procedural levels are off: generated levels come from the pool)
    void Reflect(engine::Fields& f) override;

    static inline engine::Event<> OnLevelLoadAsync;  // a level instance is in place
    static inline std::string Namelevel;             // name of the level instance in place

    // Places the level for the current Saves.LevelComplete once the first template is loaded: at
    // once when it is (the preloaded next level after a reload), else as it arrives.
    void LoadLevel();

    // The pool entry for level number n: the first pass plays every entry in order, later passes
    // cycle through the entries from `loop` on. Pure; PoolIndex adds the release of the old level.
    static int PoolSlot(int n, int poolSize, int loop);

    engine::Entity* Level() const { return _level.Get(); }
    bool HasPreloadedNext() const { return _nextLevel != nullptr; }
    const std::string& AssetReferenceLast() const { return _assetReferenceLast; }
    const std::string& AssetReferenceNext() const { return _assetReferenceNext; }
    const std::vector<std::string>& LevelPool() const { return _levelPool; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    int PoolIndex(int n);
    void Place(int index);
    void RestartGame();
    void LoseGame();
    std::shared_ptr<engine::TemplateLoad> LoadedAsset(const std::string& path) const;
    void ReleaseAsset(const std::string& path);
    void ReleaseLevel(engine::Entity* level);

    std::vector<std::string> _levelPool;
    int _numberlevelLoop = 0;
    engine::Ref<engine::Entity> _enviroment;
    engine::Ref<engine::Entity> _level;
    engine::Ref<engine::Entity> _levelTemp;
    std::shared_ptr<engine::TemplateLoad> _nextLevel;
    std::string _assetReferenceLast;
    std::string _assetReferenceNext;
    bool _isFirstLevelLoad = false;
    bool _placeOnLoad = false;  // LoadLevel came before the first template

    std::map<std::string, std::shared_ptr<engine::TemplateLoad>> _loads;  // by asset path
};

}  // namespace game

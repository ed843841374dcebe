/*
 * Picks the active palette from the number of completed levels, applies its sky, fog and shadow
 * colour to the scene and serves keyed lookups from it. SelectPalitra runs on the OnGamePalitra
 * event, or from some lookups when no palette is selected yet. It empties the caches, so a cached
 * answer belongs to the current selection. The first manager survives scene loads, while a later
 * one destroys itself in Awake and does not subscribe in OnEnable.
 */
#include "game/level/palitra_manager.h"

#include <cmath>

#include "engine/content/fields.h"
#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/world.h"
#include "engine/render/material.h"
#include "engine/render/render_settings.h"
#include "game/core/game_events.h"
#include "game/core/game_settings_manager.h"
#include "game/core/saves/saves.h"

namespace game {

ENGINE_REGISTER_COMPONENT(PalitraManager);

namespace {
// x - floor(x / count) * count, as the palette cycle is defined on reals.
int Wrap(int x, int count) {
    // Covers both an empty palette list and a change interval of 0, so the division below has a
    // positive divisor.
    if (count <= 0) return 0;
    double c = count;
    // The result stays in 0..count-1 for a negative x too, where % would give a negative
    // remainder: Wrap(-1, 4) is -1 - (-1) * 4 = 3.
    return static_cast<int>(x - std::floor(x / c) * c);
}
}  // namespace

void PalitraManager::Reflect(engine::Fields& f) { f("_palitras", _palitras); }

int PalitraManager::PaletteIndex(int completedLevels, int changeEach, int paletteCount) {
    // Integer division holds a palette for changeEach levels. With 3 palettes changing every 5
    // levels, 17 completed levels give 17 / 5 = 3, which wraps to index 0.
    return Wrap(changeEach == 0 ? 0 : completedLevels / changeEach, paletteCount);
}

void PalitraManager::Awake() {
    if (!ClaimInstance(this)) {  // the first one survived the reload
        engine::Destroy(&GetEntity());
        // Returning here keeps the duplicate from being marked to survive scene loads.
        return;
    }
    engine::World::Get().DontDestroyOnLoad(&GetEntity());
}

void PalitraManager::OnEnable() {
    if (Instance() != this) return;  // a duplicate on its way out
    Listen(GameEvents::OnGamePalitra, &PalitraManager::SelectPalitra);
}

void PalitraManager::SelectPalitra() {
    // Used when there is no settings manager or it holds no settings, so a change interval is
    // available either way.
    static const GameSettings defaults;
    const GameSettingsManager* manager = GameSettingsManager::Instance();
    const GameSettings& settings = manager && manager->GetGameSettings() ? *manager->GetGameSettings() : defaults;
    const int n = Saves::LevelComplete().Value();
    const int k = settings._changePalitraEachLevels;
    SelectIndexPalitra = PaletteIndex(n, k, static_cast<int>(_palitras.size()));
    // Levels completed since the last change: 17 with a change every 5 gives 2, and an interval of
    // 0 gives 0.
    StepBeforeChangePalitra = Wrap(n, k);
    _selectPalitra = _palitras.empty() ? nullptr : _palitras[static_cast<std::size_t>(SelectIndexPalitra)];
    // The caches are emptied before the null check, because they may hold defaults stored for
    // missing keys that must go even if no palette results.
    _cashMaterials.clear();
    _cashSprite.clear();
    _cashTMP.clear();
    _cashGO.clear();
    _cashColor.clear();
    // With an empty list or a null entry the scene keeps the sky, fog and shadow colour it has.
    if (!_selectPalitra) return;
    if (engine::RenderSettings* scene = engine::RenderSettings::Current()) {
        scene->skybox = _selectPalitra->_skyBox;
        scene->fogColor = _selectPalitra->ColorFog;
    }
    engine::Shader::SetGlobalColor("_ShadowColor", _selectPalitra->colorShadow);
}

// The returned reference points into the cache and dies at the next SelectPalitra, so a caller
// must copy what it wants to keep longer.
const std::vector<std::shared_ptr<engine::Material>>& PalitraManager::GetMaterials(const std::string& key) {
    if (auto it = _cashMaterials.find(key); it != _cashMaterials.end()) return it->second;
    // Selecting empties the cache, so it has to happen before the answer is inserted.
    if (!_selectPalitra) SelectPalitra();
    const auto* found = _selectPalitra ? _selectPalitra->FindMaterials(key) : nullptr;
    return _cashMaterials[key] = found ? *found : std::vector<std::shared_ptr<engine::Material>>{};
}

engine::SpritePtr PalitraManager::GetSprite(const std::string& key) {
    if (auto it = _cashSprite.find(key); it != _cashSprite.end()) return it->second;
    // A null answer is cached as well, so a missing key is searched for once per selection.
    return _cashSprite[key] = _selectPalitra ? _selectPalitra->FindSprite(key) : nullptr;
}

std::shared_ptr<engine::Material> PalitraManager::GetMaterialTMP(const std::string& key) {
    if (auto it = _cashTMP.find(key); it != _cashTMP.end()) return it->second;
    return _cashTMP[key] = _selectPalitra ? _selectPalitra->FindMaterialTMP(key) : nullptr;
}

std::shared_ptr<const engine::Template> PalitraManager::GetEnvirovment(const std::string& key) {
    if (auto it = _cashGO.find(key); it != _cashGO.end()) return it->second;
    if (!_selectPalitra) SelectPalitra();
    return _cashGO[key] = _selectPalitra ? _selectPalitra->FindEnvirovment(key) : nullptr;
}

engine::Color PalitraManager::GetColor(const std::string& key) {
    if (!_selectPalitra && !_cashColor.count(key)) SelectPalitra();
    return LookUpColor(key);
}

engine::Color PalitraManager::GetColorFont(const std::string& key) { return LookUpColor(key); }

// The fallback white is cached like a found colour and stays until the next selection.
engine::Color PalitraManager::LookUpColor(const std::string& key) {
    if (auto it = _cashColor.find(key); it != _cashColor.end()) return it->second;
    return _cashColor[key] = _selectPalitra ? _selectPalitra->FindColor(key) : engine::Color{1, 1, 1, 1};
}

}  // namespace game

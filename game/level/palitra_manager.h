#pragma once
// Chooses the level's palette (it changes every few levels and cycles through the list) and answers
// the colouring components' lookups by key, caching each answer until the next selection.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene_singleton.h"
#include "game/level/palitra_asset.h"

namespace game {

class PalitraManager : public engine::Component, public engine::SceneSingleton<PalitraManager> {
public:
    void Reflect(engine::Fields& f) override;
    static inline int SelectIndexPalitra = 0;
    static inline int StepBeforeChangePalitra = 0;

    // The palette index for `completedLevels`, changing every `changeEach` levels (never for 0).
    static int PaletteIndex(int completedLevels, int changeEach, int paletteCount);

    // Selects the palette for the current level and empties the caches.
    void SelectPalitra();
    const std::shared_ptr<const PalitraAsset>& SelectedPalitra() const { return _selectPalitra; }
    const std::vector<std::shared_ptr<const PalitraAsset>>& Palitras() const { return _palitras; }

    // Lookups; the material, environment and colour lookups select a palette first if none is.
    const std::vector<std::shared_ptr<engine::Material>>& GetMaterials(const std::string& key);
    engine::SpritePtr GetSprite(const std::string& key);
    std::shared_ptr<engine::Material> GetMaterialTMP(const std::string& key);
    std::shared_ptr<const engine::Template> GetEnvirovment(const std::string& key);
    engine::Color GetColor(const std::string& key);
    engine::Color GetColorFont(const std::string& key);  // as GetColor, without selecting

protected:
    void Awake() override;
    void OnEnable() override;

private:
    engine::Color LookUpColor(const std::string& key);

    std::vector<std::shared_ptr<const PalitraAsset>> _palitras;
    std::shared_ptr<const PalitraAsset> _selectPalitra;
    std::map<std::string, std::vector<std::shared_ptr<engine::Material>>> _cashMaterials;
    std::map<std::string, engine::SpritePtr> _cashSprite;
    std::map<std::string, std::shared_ptr<engine::Material>> _cashTMP;
    std::map<std::string, std::shared_ptr<const engine::Template>> _cashGO;
    std::map<std::string, engine::Color> _cashColor;
};

}  // namespace game

#pragma once
// Dresses the heroine in the skin selected in the store, and display models in a gift skin.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "game/player/player_settings.h"

namespace engine {
class BodyFigure;
class SkinnedMeshRenderer;
class Renderer;
}  // namespace engine

namespace game {

// Skin number of a store selection: "" and "Default" are 0, otherwise the decimal number; nothing
// for text that is not a number.
std::optional<int> SkinIndexFor(const std::string& selectedStoreItem);

// The renderers a skin is applied to; taken from the body figure when not authored. The figure
// also wears the skin's outfit (top, bottom, accent).
struct SkinParts {
    engine::Ref<engine::SkinnedMeshRenderer> _skinBody;
    std::vector<engine::Ref<engine::SkinnedMeshRenderer>> _skinShoes;
    std::vector<engine::Ref<engine::Entity>> _hairs;
    engine::Ref<engine::BodyFigure> figure;
    void FillFromFigure(const engine::Component& owner);
    void FillFrom(engine::BodyFigure& f);
    void HideAll() const;
    void ShowShoe(int index, const std::shared_ptr<engine::Material>& material) const;
    void ShowHair(int index, const std::shared_ptr<engine::Material>& material) const;
    // Top and bottom styles of `c`, in `clothes` when given (else the figure's own materials), and
    // the accent (`accent`, null for the figure's authored one).
    void Dress(const PlayerConfig& c, const std::shared_ptr<engine::Material>& top,
               const std::shared_ptr<engine::Material>& bottom, const std::shared_ptr<engine::Material>& accent) const;
    // Everything of `c` in its own materials: body, outfit, shoes (none for -1) and hair.
    void Wear(const PlayerConfig& c) const;
};

// Dresses any figure in skin `c` as the heroine wears it (her double in the fight, display models).
void WearSkin(engine::BodyFigure& figure, const PlayerConfig& c);

class PlayerSkin : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;

    // Applies skin `index`; false (and nothing changes) when there is no such skin.
    bool Apply(int index);
    int SelectedIndex() const { return _selected; }
    // The config of the skin worn, null before one is applied.
    const PlayerConfig* SelectedConfig() const;
    const std::vector<std::shared_ptr<const PlayerConfig>>& PlayerConfigs() const { return _playerConfig; }

protected:
    void Start() override;

private:
    void OnSelectedStoreItem(const std::string& value);

    std::vector<std::shared_ptr<const PlayerConfig>> _playerConfig;
    SkinParts _parts;
    int _selected = -1;
};

class PlayerGiftSkin : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;

    void SelectedGift(const PlayerConfig& config, bool isMaterial);
    // The material float "_Blend" on the body, its clothes and every hair.
    void SetBlendMaterial(float valueBlend);

protected:
    void Start() override { _parts.FillFromFigure(*this); }

private:
    SkinParts _parts;
    bool _isShoes = true;
    bool _isHairs = true;
};

}  // namespace game

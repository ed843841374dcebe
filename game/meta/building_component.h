#pragma once
// One building on its plot: the plot's outline, lock, price and pads, and the trigger through which
// the walking heroine asks to build it. The building's scene name is the name its location's
// records use for it.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class Collider;
class Material;
class Renderer;
class TextMesh;
}  // namespace engine

namespace game {

class Builnding;
class PlayerMetaController;
class VibrationConfig;

class BuildingComponent : public engine::Component {
public:
    static constexpr int _inactive = 0, _active = 1, _open = 2, _ready = 3;
    // Where a building goes when the tutorial ends.
    static constexpr int TUTORIAL_LAYER = 18;

    void Reflect(engine::Fields& f) override;

    Builnding* GetBuilnding() const { return _builnding.Get(); }
    const std::string& AnalyticsName() const { return _name; }
    bool IsTutorialBuild() const { return _isTutorialBuild; }
    float LevelCost() const { return _levelCost; }
    float LevelOpen() const { return _levelOpen; }
    // The plot accepts the heroine (unlocked and not yet built).
    bool IsPlotOpen() const;

    // Makes the building available at this price from this game level; a built one stays built.
    void Active(float levelCost, float levelOpen);
    // Built now by the player.
    void Build();
    // Loaded as already built.
    void Completed();
    void Hide();
    // In every building whose scene name contains `pieceName`: switches off the descendants
    // named `name`, or the whole building when `name` is empty.
    static void HideObject(const std::string& pieceName, const std::string& name);
    static void SetLayerBuiildings(engine::Entity& root, int layer);
    // Ends the building tutorial for this building: the fade goes and it moves to its own layer.
    void TutorialEnd();

protected:
    void Awake() override;
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    void CompleteBuild();
    void RefreshPrice(int balance);
    void OnBalanceChanged(int balance) { RefreshPrice(balance); }
    void OnTutorialChanged(int step);
    void SetTrigger(bool enabled);
    void HidePlot();
    bool IsBuilt() const;

    int _id = 0;
    std::string _name;
    engine::Ref<BuildingComponent> _cloneBuilding;
    engine::Ref<engine::Entity> _lockBuilding, _unlockBuilding;
    std::vector<engine::Ref<engine::Entity>> _lines;
    engine::Ref<engine::Entity> _worldTutorial;
    bool _isTutorialBuild = false;
    engine::Ref<engine::TextMesh> _textBuild, _textBuildOpen;
    engine::Ref<engine::Entity> _activeQuad, _deactiveQuad;
    std::vector<std::shared_ptr<engine::Material>> _coinSprite;  // affordable, unaffordable
    engine::Ref<engine::Renderer> _coinSpriteRenderer;
    engine::Color _colorDeactiveText{0.85f, 0.3f, 0.3f, 1};
    std::shared_ptr<const VibrationConfig> _vibrationConfigComplete;
    engine::Ref<engine::Collider> _colider;
    engine::Ref<Builnding> _builnding;
    float _levelCost = 0;
    float _levelOpen = 0;

    bool _activated = false;  // Active has given it a price
    bool _locked = false;
    bool _requested = false;  // this stay in the plot raised OnBuildMeta
    engine::Ref<PlayerMetaController> _heroine;  // inside the plot now
};

}  // namespace game

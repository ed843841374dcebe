#pragma once
// The game scene's table of templates: the heroine, the edible pickups, finishes and effects.
#include <memory>
#include <vector>

#include "engine/content/fields.h"
#include "engine/content/template.h"
#include "engine/core/component.h"
#include "engine/core/scene_singleton.h"
#include "engine/physics/physic_material.h"
#include "game/core/enums.h"

namespace game {

// Instance(): the registered table, else the one found in the scene.
class GameAssets : public engine::Component,
                   public engine::SceneSingleton<GameAssets, engine::SingletonLookup::FindInScene> {
public:
    void Reflect(engine::Fields& f) override;

    // The pickup template of an edible kind; null for None or a kind without a template.
    const std::shared_ptr<const engine::Template>& TemplateFor(EatType type) const;

    std::shared_ptr<const engine::Template> PfPlayerTransform;
    std::shared_ptr<const engine::PhysicMaterial> PMSLide;
    std::shared_ptr<const engine::Template> Coin, Apple, Broccoli, BigBroccoli, Burger, BigBurger, Cake,
        French_fries, Hotdog;
    std::shared_ptr<const engine::Template> Сucumber;  // first letter: Cyrillic capital Es (U+0421)
    std::vector<std::shared_ptr<const engine::Template>> Finish;
    std::shared_ptr<const engine::Template> HitWall;
    engine::Ref<engine::Entity> CameraUI;

protected:
    void Awake() override;
};

}  // namespace game

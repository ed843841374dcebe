/*
 * Fills the scene's table of templates from authored data and registers it on Awake as the
 * instance others look up. TemplateFor then maps an edible kind to its template.
 */
#include "game/core/game_assets.h"

#include "engine/content/registry.h"
#include "engine/core/world.h"

namespace game {

ENGINE_REGISTER_COMPONENT(GameAssets);

void GameAssets::Reflect(engine::Fields& f) {
    f("PfPlayerTransform", PfPlayerTransform)("PMSLide", PMSLide)("Coin", Coin)("Apple", Apple)("Broccoli", Broccoli)(
        "BigBroccoli", BigBroccoli)("Burger", Burger)("BigBurger", BigBurger)("Cake", Cake)("French_fries", French_fries)(
        "Hotdog", Hotdog)("Сucumber", Сucumber)("Finish", Finish)("HitWall", HitWall)("CameraUI", CameraUI);
}

void GameAssets::Awake() { ClaimInstance(this); }

const std::shared_ptr<const engine::Template>& GameAssets::TemplateFor(EatType type) const {
    // The function returns a reference, so the null answer needs an object that outlives the call.
    static const std::shared_ptr<const engine::Template> none;
    switch (type) {
        case EatType::Coin: return Coin;
        case EatType::Apple: return Apple;
        // The enum and the members spell this food differently; pair them by meaning when adding a
        // kind.
        case EatType::Broccole: return Broccoli;
        case EatType::BroccoleBig: return BigBroccoli;
        case EatType::Burger: return Burger;
        case EatType::BurgerBig: return BigBurger;
        case EatType::Cake: return Cake;
        case EatType::French_fries: return French_fries;
        case EatType::Hotdog: return Hotdog;
        // A Latin C typed here would name no member and fail to compile.
        case EatType::Cucumber: return Сucumber;
        default: return none;
    }
}

}  // namespace game

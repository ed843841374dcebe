#include "game/growth/spawner_subject.h"

#include "engine/content/registry.h"
#include "engine/content/template.h"
#include "engine/core/world.h"
#include "game/core/game_assets.h"

namespace game {

ENGINE_REGISTER_COMPONENT(SpawnerSubject);

void SpawnerSubject::Start() {
    if (_eatType == EatType::None) return;
    // A kind without a template (a value no pickup has) only removes the point.
    GameAssets* assets = GameAssets::Instance();
    if (const auto* pickup = assets ? assets->TemplateFor(_eatType).get() : nullptr) {
        engine::Transform* parent = GetTransform().Parent();
        engine::Instantiate(*pickup, GetTransform().Position(), engine::Quat{1, 0, 0, 0},
                            parent ? &parent->GetEntity() : nullptr);
    }
    engine::World::Get().Destroy(&GetEntity());
}

}  // namespace game

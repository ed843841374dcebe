// The authored meta worlds as a player meets them: no two plots that are still to be built share
// floor, since two pads on top of each other draw their price and lock labels over one another. The
// building that stands from the start has no pad.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/content/assets.h"
#include "engine/content/template.h"
#include "engine/physics/primitive_colliders.h"
#include "game/meta/building_component.h"
#include "game/meta/building_state.h"
#include "support/game_test_world.h"

namespace {

TEST(AuthoredMetaWorlds, NoTwoPlotsOverlap) {
    for (const char* path : {"meta/worlds/room.json", "meta/worlds/garden.json"}) {
        test::GameTestWorld world;
        auto world_template = engine::Assets::LoadTemplate(path);
        ASSERT_TRUE(world_template) << path;
        engine::Entity* root = engine::Instantiate(*world_template);
        ASSERT_TRUE(root) << path;
        world.Frames(1);
        struct Pad {
            std::string name;
            float x, z, halfX, halfZ;
        };
        std::vector<Pad> pads;
        for (game::BuildingComponent* b : root->GetComponentsInChildren<game::BuildingComponent>(true)) {
            auto* box = b->GetComponent<engine::BoxCollider>();
            ASSERT_TRUE(box) << b->GetEntity().Name();
            if (b->GetBuilnding() && b->GetBuilnding()->GetState() == game::BuildingState::Ready) continue;
            const engine::Vec3 at = b->GetTransform().Position();
            pads.push_back({b->GetEntity().Name(), at.x, at.z, box->Size().x / 2, box->Size().z / 2});
        }
        EXPECT_GE(pads.size(), 8u) << path;
        for (size_t i = 0; i < pads.size(); ++i)
            for (size_t j = i + 1; j < pads.size(); ++j) {
                const Pad &a = pads[i], &b = pads[j];
                const bool overlap = std::abs(a.x - b.x) < a.halfX + b.halfX && std::abs(a.z - b.z) < a.halfZ + b.halfZ;
                EXPECT_FALSE(overlap) << path << ": " << a.name << " and " << b.name;
            }
    }
}

}  // namespace

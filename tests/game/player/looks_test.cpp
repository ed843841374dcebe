#include <gtest/gtest.h>

#include "engine/content/assets.h"
#include "engine/content/json.h"
#include "engine/content/state_dump.h"
#include "engine/render/body_mesh.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/player/player_praise.h"
#include "game/player/player_skin.h"
#include "heroine_test_scene.h"

namespace {

TEST(PraiseTest, SixGrowingPickupsInARowEarnAPraise) {
    engine::Assets::ClearCache();
    test::HeroineScene scene;
    scene.Spawn();
    std::vector<std::string> words;
    game::GameEvents::OnPraisePlay.Subscribe([&](const std::string& w, engine::Vec3) { words.push_back(w); });
    for (int amount : {1, 1, 1, 1, 1, -1, 1, 1, 1, 1, 1}) scene.player->HealthUpate(amount);
    EXPECT_TRUE(words.empty());
    scene.player->HealthUpate(2);
    EXPECT_EQ(words, (std::vector<std::string>{"Awesome!"}));
    for (int amount : {1, 1, 1, 1, 1, 0, 1}) scene.player->HealthUpate(amount);  // a coin resets the count
    EXPECT_EQ(words.size(), 1u);
}

TEST(PraiseTest, EmptyTextsRotateThroughTheRecord) {
    engine::Assets::ClearCache();
    test::HeroineScene scene;
    scene.Spawn();
    std::vector<std::string> words;
    game::GameEvents::OnPraisePlay.Subscribe([&](const std::string& w, engine::Vec3) { words.push_back(w); });
    game::GameEvents::OnFinishBonusAssTap.Raise(1, 1);
    game::GameEvents::OnFinishBonusAssTap.Raise(1, 1);
    game::GameEvents::OnFinishBonusAssTap.Raise(1, 0);  // no praise flag
    EXPECT_EQ(words, (std::vector<std::string>{"Awesome!", "Yummy!"}));
    auto record = engine::Assets::Load<game::PraiseSettings>("settings/praise_settings.json");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->PraiseText().front(), "Perfect!");
    EXPECT_EQ(record->PraiseText().back(), "Yummy!");
    engine::Assets::ClearCache();
}

TEST(GrowthTest, HerBodyFollowsHerHealth) {
    test::HeroineScene scene;
    scene.Spawn();
    game::Saves::ValueGrowAss().SetValue("butt_old");
    auto* body = scene.player->BodyRenderer();
    ASSERT_TRUE(body);
    scene.player->HealthUpate(8);  // 8 of 40 on the 200-weight grow shape
    scene.world.Seconds(0.5f);
    EXPECT_NEAR(body->GetBlendShapeWeight(engine::GrowBlendShape), 40, 0.01f);
    scene.player->HealthUpate(-9);  // thin: -1 of -2 on the 100-weight thin shape
    scene.world.Seconds(0.5f);
    EXPECT_NEAR(body->GetBlendShapeWeight(engine::ThinBlendShape), 50, 0.01f);
    const engine::Json dump = engine::StateDump::Build();
    EXPECT_EQ(dump["player"]["health"], -1);
    EXPECT_EQ(dump["player"]["weight"], -1);
    EXPECT_NEAR(dump["player"]["blendShapes"][0].get<float>(), 50, 0.01f);
}

TEST(SkinTest, StoreSelectionNamesTheSkin) {
    struct Case {
        const char* value;
        std::optional<int> index;
    };
    for (Case c : {Case{"", 0}, Case{"Default", 0}, Case{"3", 3}, Case{"12", 12}, Case{"abc", std::nullopt},
                   Case{"3x", std::nullopt}})
        EXPECT_EQ(game::SkinIndexFor(c.value), c.index) << c.value;
}

TEST(SkinTest, TheHeroineWearsTheSelectedSkin) {
    test::HeroineScene scene;
    scene.Spawn();
    auto* skin = scene.player->GetComponent<game::PlayerSkin>();
    auto* figure = scene.player->GetComponentInChildren<engine::BodyFigure>(true);
    ASSERT_TRUE(skin && figure);
    auto shown = [&](auto entityOf, int count) {
        std::vector<int> v;
        for (int k = 0; k < count; ++k)
            if (entityOf(k) && entityOf(k)->ActiveSelf()) v.push_back(k);
        return v;
    };
    auto shoes = [&] { return shown([&](int k) { return &figure->ShoesRenderer(k)->GetEntity(); }, engine::ShoeVariantCount); };
    auto hairs = [&] { return shown([&](int k) { return figure->HairEntity(k); }, engine::HairVariantCount); };

    EXPECT_EQ(skin->SelectedIndex(), 0);
    game::Saves::SelectedStoreItem().SetValue("3");  // skin 3 wears no shoes
    EXPECT_EQ(skin->SelectedIndex(), 3);
    EXPECT_EQ(shoes(), std::vector<int>{});
    EXPECT_EQ(hairs(), std::vector<int>{1});
    game::Saves::SelectedStoreItem().SetValue("2");
    EXPECT_EQ(shoes(), std::vector<int>{1});
    EXPECT_EQ(hairs(), std::vector<int>{2});
    EXPECT_EQ(figure->Body()->SharedMaterial()->AssetPath(), "player/materials/body_lilac.json");
    game::Saves::SelectedStoreItem().SetValue("99");  // no such skin: back to the default
    EXPECT_EQ(skin->SelectedIndex(), 0);
}

}  // namespace

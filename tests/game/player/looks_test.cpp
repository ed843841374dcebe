/*
 * Checks what the player sees of the heroine: the praise words she earns, the body shape that
 * follows her health, and the outfit chosen by the saved store item. The tests raise game events,
 * change her health or write the save value, then read back the words, blend shape weights, meshes
 * and material paths. Praise words rotate inside a settings record held by the asset cache, so the
 * tests that expect particular words clear that cache first.
 */
#include <gtest/gtest.h>

#include "engine/content/assets.h"
#include "engine/content/json.h"
#include "engine/content/state_dump.h"
#include "engine/content/template.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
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
    // Five gains, a loss that resets the count, then five more: neither run reaches six. The 2
    // that follows is the sixth in its run, and it counts as one pickup whatever its size.
    for (int amount : {1, 1, 1, 1, 1, -1, 1, 1, 1, 1, 1}) scene.player->HealthUpate(amount);
    EXPECT_TRUE(words.empty());
    scene.player->HealthUpate(2);
    EXPECT_EQ(words, (std::vector<std::string>{"Awesome!"}));
    // Five gains, then a 0 that resets the count, then a single gain. If the 0 were merely
    // skipped, the six gains would earn a second word.
    for (int amount : {1, 1, 1, 1, 1, 0, 1}) scene.player->HealthUpate(amount);  // a coin resets the count
    EXPECT_EQ(words.size(), 1u);
}

TEST(PraiseTest, EmptyTextsRotateThroughTheRecord) {
    engine::Assets::ClearCache();
    test::HeroineScene scene;
    scene.Spawn();
    std::vector<std::string> words;
    game::GameEvents::OnPraisePlay.Subscribe([&](const std::string& w, engine::Vec3) { words.push_back(w); });
    // The second argument is the praise flag: two calls with 1 give two words, and the last one
    // with 0 gives none.
    game::GameEvents::OnFinishBonusAssTap.Raise(1, 1);
    game::GameEvents::OnFinishBonusAssTap.Raise(1, 1);
    game::GameEvents::OnFinishBonusAssTap.Raise(1, 0);  // no praise flag
    EXPECT_EQ(words, (std::vector<std::string>{"Awesome!", "Yummy!"}));
    // Load returns the cached record that the praise code has been rotating. A used word moves to
    // the back, so after Awesome! and Yummy! the next one, Perfect!, is in front and Yummy! is
    // last.
    auto record = engine::Assets::Load<game::PraiseSettings>("settings/praise_settings.json");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->PraiseText().front(), "Perfect!");
    EXPECT_EQ(record->PraiseText().back(), "Yummy!");
    // Drops the rotated record so that later tests load the words in their authored order.
    engine::Assets::ClearCache();
}

// The in-run panel pops every praise word, except while the finish's tap bar is up (then the
// word would cover the bar the player is pumping).
TEST(PraiseTest, TheInRunPanelShowsPraiseUnlessTheTapBarIsUp) {
    test::TestWorld world;
    // Removes subscribers left by earlier tests. It must come before the panel is built, or the
    // panel's own subscriptions would be lost too.
    game::GameEvents::ClearAll();
    engine::Entity* panel = engine::Instantiate("panels/game_play_panel.json");
    ASSERT_TRUE(panel);
    panel->SetActive(true);
    world.Frames(2);
    engine::Transform* word = panel->GetTransform().Find("PraisePopUp/Word");
    ASSERT_TRUE(word);
    auto* text = word->GetEntity().GetComponent<engine::Text>();
    auto* group = panel->GetTransform().Find("PraisePopUp")->GetEntity().GetComponent<engine::CanvasGroup>();
    ASSERT_TRUE(text && group);

    game::GameEvents::OnPraisePlay.Raise("Yummy!", engine::Vec3{0, 300, 0});
    world.Frames(1);
    EXPECT_EQ(text->text, "Yummy!");
    EXPECT_FLOAT_EQ(group->alpha, 1);
    EXPECT_EQ(word->GetEntity().GetComponent<engine::RectTransform>()->AnchoredPosition3D(), (engine::Vec3{0, 300, 0}));

    // While the tap bar is up the group's alpha is 0, and a word raised in that time does not
    // replace the text.
    game::GameEvents::OnFinishTapStart.Raise();
    world.Frames(1);
    game::GameEvents::OnPraisePlay.Raise("Awesome!", engine::Vec3{0, 420, 0});
    world.Frames(1);
    EXPECT_EQ(text->text, "Yummy!");  // dropped, not queued
    EXPECT_FLOAT_EQ(group->alpha, 0);

    // The end of the tapping brings the group back, and the next word is accepted at once, with no
    // frame between the raise and the check.
    game::GameEvents::OnFinishTapStop.Raise();
    world.Frames(1);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    game::GameEvents::OnPraisePlay.Raise("Perfect!", engine::Vec3{0, 420, 0});
    EXPECT_EQ(text->text, "Perfect!");
}

TEST(GrowthTest, HerBodyFollowsHerHealth) {
    test::HeroineScene scene;
    scene.Spawn();
    game::Saves::ValueGrowAss().SetValue("butt_old");
    auto* body = scene.player->BodyRenderer();
    ASSERT_TRUE(body);
    // 8 / 40 x 200 gives a weight of 40. The half second that follows lets the shape reach its
    // target before it is read.
    scene.player->HealthUpate(8);  // 8 of 40 on the 200-weight grow shape
    scene.world.Seconds(0.5f);
    EXPECT_NEAR(body->GetBlendShapeWeight(engine::GrowBlendShape), 40, 0.01f);
    // 8 - 9 leaves her at -1, half of the lower limit of -2, so the thin shape stands at 50 of
    // 100.
    scene.player->HealthUpate(-9);  // thin: -1 of -2 on the 100-weight thin shape
    scene.world.Seconds(0.5f);
    EXPECT_NEAR(body->GetBlendShapeWeight(engine::ThinBlendShape), 50, 0.01f);
    // The dump must agree with the live figure: the same health, and the thin weight in the first
    // blend shape slot.
    const engine::Json dump = engine::StateDump::Build();
    EXPECT_EQ(dump["player"]["health"], -1);
    EXPECT_EQ(dump["player"]["weight"], -1);
    EXPECT_NEAR(dump["player"]["blendShapes"][0].get<float>(), 50, 0.01f);
}

// An empty value and Default both mean skin 0, and nullopt means the value names no skin. 3x is
// refused, so a number followed by other characters is not cut down to its leading digits.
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
    // Collects the indices of the pieces whose entity is active. Comparing whole lists also
    // catches a previous outfit's shoes or hair left switched on.
    auto shown = [&](auto entityOf, int count) {
        std::vector<int> v;
        for (int k = 0; k < count; ++k)
            if (entityOf(k) && entityOf(k)->ActiveSelf()) v.push_back(k);
        return v;
    };
    auto shoes = [&] { return shown([&](int k) { return &figure->ShoesRenderer(k)->GetEntity(); }, engine::ShoeStyleCount); };
    auto hairs = [&] { return shown([&](int k) { return figure->HairEntity(k); }, engine::HairStyleCount); };
    // Gives a dash for a null renderer or a slot that does not exist, so the comparison fails with
    // a readable value instead of a crash.
    auto path = [](engine::Renderer* r, std::size_t slot = 0) {
        return r && r->SharedMaterials().size() > slot ? r->SharedMaterials()[slot]->AssetPath() : std::string("-");
    };

    EXPECT_EQ(skin->SelectedIndex(), 0);
    // Every skin is an outfit read from its record: pieces, their materials and the trims' accent.
    struct Case {
        const char* item;
        int top, bottom, shoes, hair;
        const char *body, *topMaterial, *accent;
    };
    for (Case c : {Case{"1", 6, 3, 2, 4, "skin_fair", "cloth_white", "accent_navy"},
                   Case{"3", 5, 4, 0, 3, "skin_brown", "cloth_lilac", "accent_white"},
                   Case{"Default", 0, 0, 0, 1, "skin_peach", "cloth_pink", "accent_white"}}) {
        SCOPED_TRACE(c.item);
        // Writing the save value is all that is needed: the figure is checked right after it with
        // no frame in between. Default comes last in the table, so it also has to undo the outfit
        // before it.
        game::Saves::SelectedStoreItem().SetValue(c.item);
        EXPECT_EQ(figure->Top(), c.top);
        EXPECT_EQ(figure->Bottom(), c.bottom);
        EXPECT_EQ(figure->TopRenderer()->SharedMesh(), engine::TopMesh(c.top));
        EXPECT_EQ(figure->BottomRenderer()->SharedMesh(), engine::BottomMesh(c.bottom));
        EXPECT_EQ(shoes(), std::vector<int>{c.shoes});
        EXPECT_EQ(hairs(), std::vector<int>{c.hair});
        EXPECT_EQ(path(figure->Body()), std::string("player/materials/") + c.body + ".json");
        EXPECT_EQ(path(figure->TopRenderer()), std::string("player/materials/") + c.topMaterial + ".json");
        // Trims wear the accent; a piece without trims has one material only.
        auto* top = figure->TopRenderer();
        // Must hold before slot 1 is read below: one material for each part of the mesh, no more
        // and no fewer.
        ASSERT_EQ(top->SharedMaterials().size(), top->SharedMesh()->SubMeshCount());
        if (top->SharedMaterials().size() > 1) {
            EXPECT_EQ(path(top, 1), std::string("player/materials/") + c.accent + ".json");
        }
        EXPECT_EQ(figure->AccentMaterial()->AssetPath(), std::string("player/materials/") + c.accent + ".json");
    }
    game::Saves::SelectedStoreItem().SetValue("99");  // no such skin: back to the default
    EXPECT_EQ(skin->SelectedIndex(), 0);

    // A record without shoes shows none.
    game::PlayerConfig barefoot = *engine::Assets::Load<game::PlayerConfig>("player/skins/skin_2.json");
    // The record was copied out of the cache, so taking the shoes away here leaves the shared skin
    // unchanged. An index of -1 stands for no shoes.
    barefoot.SetNumberShoes(-1);
    game::PlayerGiftSkin* display = scene.player->GetEntity().AddComponent<game::PlayerGiftSkin>();
    scene.world.Frames(1);
    display->SelectedGift(barefoot, true);
    EXPECT_EQ(shoes(), std::vector<int>{});
    EXPECT_EQ(hairs(), std::vector<int>{2});
    EXPECT_EQ(figure->Top(), 1);
    // Shown as a gift: the outfit's shape in the gift material, and the blend reaches the clothes.
    display->SelectedGift(barefoot, false);
    EXPECT_EQ(path(figure->Body()), "player/materials/body_gift.json");
    EXPECT_EQ(path(figure->BottomRenderer()), "player/materials/body_gift.json");
    display->SetBlendMaterial(0.4f);
    // Both the clothes and the hair must receive the blend. An exact comparison works because the
    // value is stored and read back without arithmetic.
    EXPECT_EQ(figure->TopRenderer()->GetMaterial()->GetFloat("_Blend"), 0.4f);
    EXPECT_EQ(figure->HairEntity(2)->GetComponent<engine::Renderer>()->GetMaterial()->GetFloat("_Blend"), 0.4f);
}

}  // namespace

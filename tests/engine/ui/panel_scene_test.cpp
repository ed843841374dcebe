/*
 * Loads an authored UI scene into a headless world and checks it from file to click. After two
 * frames the UI system holds a draw list for the one canvas, which is tested for both atlas
 * textures and for indices that stay in range. Entities are then looked up by path, and a queued
 * press and release on the button must raise its click event exactly once.
 */
#include "engine/content/assets.h"
#include "engine/render/font.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "ui_fixture.h"

using namespace engine;

namespace {

// The authored test panel: it loads, lays out, draws and answers clicks without a window.
TEST(PanelSceneTest, TestPanelDrawsAndClicks) {
    test::TestWorld world;
    Input::Reset();
    EXPECT_EQ(Assets::Check("scenes/ui_test.json"), "");
    EXPECT_EQ(Assets::Check("ui/sprites.json"), "");
    world->SetBuildList({"scenes/ui_test.json"});
    ASSERT_TRUE(world->LoadScene(0));
    world.Frames(2);
    auto* ui = world->GetSystem<UiSystem>();
    ASSERT_EQ(ui->DrawnCanvases().size(), 1u);
    const OverlayDrawList& list = ui->DrawnCanvases()[0]->DrawList();
    EXPECT_GT(list.vertices.size(), 100u);
    bool glyphs = false, sprites = false;
    for (auto& c : list.commands) {
        glyphs = glyphs || c.texture == &Font::Default().Atlas();
        sprites = sprites || c.texture == &SpriteAtlas::Texture();
        // Each command draws a slice of the shared index buffer; a slice may end exactly at the
        // buffer's size but not past it.
        EXPECT_LE(c.firstIndex + c.indexCount, list.indices.size());
    }
    EXPECT_TRUE(glyphs);
    EXPECT_TRUE(sprites);
    for (auto idx : list.indices) ASSERT_LT(idx, list.vertices.size());

    Entity* title = world->Find("Canvas/Panel/Title");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->GetComponent<Text>()->text, "关卡 1");
    Entity* fill = world->Find("Canvas/Panel/ProgressBar/Fill");
    ASSERT_TRUE(fill);
    EXPECT_FLOAT_EQ(fill->GetComponent<Image>()->fillAmount, 0.65f);

    Entity* play = world->Find("Canvas/Panel/PlayButton");
    ASSERT_TRUE(play);
    int clicks = 0;
    play->GetComponent<Button>()->onClick.Subscribe([&] { ++clicks; });
    Vec3 c[4];
    play->GetComponent<RectTransform>()->GetWorldCorners(c);
    // Corners 0 and 2 are diagonal opposites, which makes their midpoint the centre of the button.
    Vec2 centre = (Vec2(c[0]) + Vec2(c[2])) * 0.5f;
    // Over the label and the icon (not raycast targets) the click still reaches the button.
    Input::QueuePointer({0, PointerEventType::Down, centre});
    Input::QueuePointer({0, PointerEventType::Up, centre});
    // Queued pointer events take effect while frames run, so the count is read after stepping.
    world.Frames(3);
    EXPECT_EQ(clicks, 1);
}

}  // namespace

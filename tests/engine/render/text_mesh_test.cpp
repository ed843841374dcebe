/*
 * Checks the mesh that a text label builds for its glyphs: where the block lies for each
 * alignment, that it is flat, and how many vertices it has. It needs a loaded default font and is
 * skipped otherwise.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/render/font.h"
#include "engine/render/text_mesh.h"
#include "support/test_world.h"

using namespace engine;

TEST(TextMesh, LaysGlyphQuadsOutInItsPlaneByAlignment) {
    test::TestWorld tw;
    if (!Font::Default().Loaded()) GTEST_SKIP() << "no font installed";
    auto* t = tw->CreateEntity("Label")->AddComponent<TextMesh>();
    t->SetText("X1.2");
    t->fontSize = 10;
    struct Case {
        TextAlignment alignment;
        float minX, maxX;  // where the block may start and end
    };
    for (Case c : {Case{TextAlignment::Left, -0.05f, 5}, Case{TextAlignment::Center, -2.5f, 2.5f}, Case{TextAlignment::Right, -5, 0.05f}}) {
        t->alignment = c.alignment;
        const Mesh& m = t->Layout();
        // Each glyph is a quad of four vertices, so "X1.2" gives 16.
        ASSERT_EQ(m.positions.size(), 16u) << EnumName(c.alignment);  // four glyphs
        const Bounds& b = m.GetBounds();
        // The ranges only limit where the block may lie; the checks below also hold its aligned
        // edge within 0.3 of the origin.
        EXPECT_GT(b.Min().x, c.minX);
        EXPECT_LT(b.Max().x, c.maxX);
        if (c.alignment == TextAlignment::Left) {
            EXPECT_LT(b.Min().x, 0.3f);
        } else if (c.alignment == TextAlignment::Right) {
            EXPECT_GT(b.Max().x, -0.3f);
        }
        EXPECT_NEAR(b.extents.z, 0, 1e-6);
        EXPECT_NEAR(b.center.y, 0, 0.5f);  // the line sits around the origin
        EXPECT_LT(b.extents.y * 2, 1.1f);  // a line is fontSize / 10 high
    }
    t->SetText("X1\nX20");
    // Five visible characters at four vertices each make 20.
    EXPECT_EQ(t->Layout().positions.size(), 20u);  // the line break draws nothing
}

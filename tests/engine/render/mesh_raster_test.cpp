// Pictures drawn on the CPU: what is nearer covers what is behind, back faces of one-sided materials
// are left out, the shading follows the material and the outline rings the silhouette.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/mesh_raster.h"
#include "engine/render/primitives.h"
#include "support/test_world.h"

using namespace engine;

namespace {

struct Pixel {
    int r, g, b, a;
    bool operator==(const Pixel&) const = default;
};
Pixel At(const OverlayTexture& t, int x, int y) {
    const std::uint8_t* p = &t.rgba[static_cast<std::size_t>(y * t.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}
Mat4 At(Vec3 position, float yawDegrees = 0) {
    return glm::rotate(glm::translate(Mat4(1.0f), position), glm::radians(yawDegrees), Vec3{0, 1, 0});
}

class MeshRasterTest : public ::testing::Test {
protected:
    MeshRasterTest() {
        raster.SetView(Mat4(1.0f), {-1, -1}, {1, 1});
        // Straight from the viewer: a face turned to it gets ambient + sun, exactly its colour.
        raster.SetLight({0, 0, 1}, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 1});
    }
    test::TestWorld world;  // the built-in textures
    MeshRaster raster{40, 40, 2};
    std::shared_ptr<Material> red = Material::Create(ShaderType::Lit, {1, 0, 0, 1});
    std::shared_ptr<Material> blue = Material::Create(ShaderType::Lit, {0, 0, 1, 1});
};

TEST_F(MeshRasterTest, TheNearerSurfaceCoversTheOneBehindInEitherOrder) {
    auto quad = Primitives::Quad(1);
    auto big = Primitives::Quad(1.6f);
    raster.Draw(*quad, At({0, 0, 1}), {red.get()});
    raster.Draw(*big, At({0, 0, 2}), {blue.get()});
    auto picture = raster.Resolve();
    EXPECT_EQ(At(*picture, 20, 20), (Pixel{255, 0, 0, 255}));  // the red quad is nearer
    EXPECT_EQ(At(*picture, 20, 5), (Pixel{0, 0, 255, 255}));   // beside it the blue one
    EXPECT_EQ(At(*picture, 1, 1).a, 0);                         // around them nothing
    MeshRaster reversed(40, 40, 2);
    reversed.SetView(Mat4(1.0f), {-1, -1}, {1, 1});
    reversed.SetLight({0, 0, 1}, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 1});
    reversed.Draw(*big, At({0, 0, 2}), {blue.get()});
    reversed.Draw(*quad, At({0, 0, 1}), {red.get()});
    EXPECT_EQ(reversed.Resolve()->rgba, picture->rgba);
    // The image's top row is the view's top: a quad high up lands in the first rows.
    MeshRaster high(40, 40, 1);
    high.SetView(Mat4(1.0f), {-1, -1}, {1, 1});
    high.Draw(*Primitives::Quad(0.5f), At({0, 0.7f, 1}), {red.get()});
    auto up = high.Resolve();
    EXPECT_GT(At(*up, 20, 6).a, 0);
    EXPECT_EQ(At(*up, 20, 34).a, 0);
}

TEST_F(MeshRasterTest, AFaceTurnedAwayIsDrawnOnlyForADoubleSidedMaterial) {
    auto quad = Primitives::Quad(1);
    raster.Draw(*quad, At({0, 0, 1}, 180), {red.get()});
    EXPECT_EQ(At(*raster.Resolve(), 20, 20).a, 0);
    auto both = red->Clone();
    both->doubleSided = true;
    raster.Draw(*quad, At({0, 0, 1}, 180), {both.get()});
    EXPECT_EQ(At(*raster.Resolve(), 20, 20), (Pixel{255, 0, 0, 255}));  // lit as its front
}

TEST_F(MeshRasterTest, ATwoColourPatternShowsBothColoursAndEdgesAreSmoothAndOutlined) {
    auto striped = Material::Create(ShaderType::Lit, {1, 1, 1, 1});
    striped->SetColor("_PatternColor", {0, 0.5f, 0, 1});
    ASSERT_TRUE(striped->SetTexture("_MainTex", "pattern_stripes"));
    striped->SetTextureScale("_MainTex", {1, 4});
    raster.Draw(*Primitives::Quad(1), At({0, 0, 1}), {striped.get()});
    auto picture = raster.Resolve(2, {0, 0, 0, 1});
    bool white = false, green = false;
    for (int y = 12; y < 28; ++y) {
        Pixel p = At(*picture, 20, y);
        white |= p == Pixel{255, 255, 255, 255};
        green |= p == Pixel{0, 128, 0, 255};
    }
    EXPECT_TRUE(white && green);
    // The quad spans pixels 10..29; the outline rings it within two pixels, then nothing.
    EXPECT_EQ(At(*picture, 20, 9), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(At(*picture, 30, 20), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(At(*picture, 31, 20).a, 128);  // half the reach at two pixels
    EXPECT_EQ(At(*picture, 20, 5).a, 0);
    // Without an outline, an edge through a pixel's middle leaves it half covered.
    MeshRaster half(40, 40, 2);
    half.SetView(Mat4(1.0f), {-1, -1}, {1, 1});
    half.Draw(*Primitives::Quad(1), At({0.025f, 0, 1}), {red.get()});
    EXPECT_EQ(At(*half.Resolve(), 10, 20).a, 128);
}

}  // namespace

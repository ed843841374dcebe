#include "game/store/store_portrait.h"

#include <map>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/content/assets.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/body_mesh.h"
#include "engine/render/garments.h"
#include "engine/render/mesh_raster.h"

namespace game::StorePortraits {

namespace {
// The figure from the front, turned a little to her left so her shape reads, from the feet to a
// little above the hair; the picture's aspect.
constexpr float TurnDegrees = 20;
constexpr engine::Vec2 ViewMin{-0.66f, -0.04f};
constexpr engine::Vec2 ViewMax{0.66f, 1.72f};

std::shared_ptr<const engine::Material> Load(const char* path) { return engine::Assets::Load<engine::Material>(path); }

struct Kept {
    std::weak_ptr<const PlayerConfig> config;
    std::shared_ptr<const engine::OverlayTexture> picture;
};
std::map<std::pair<const PlayerConfig*, bool>, Kept>& Cache() {
    static std::map<std::pair<const PlayerConfig*, bool>, Kept> cache;
    return cache;
}
}  // namespace

std::shared_ptr<engine::OverlayTexture> Render(const PlayerConfig& c, bool asGift) {
    using engine::Mat4;
    engine::MeshRaster raster(Width, Height, 2);
    // Looking at her face: the view turns half a circle about her up axis, less the small turn.
    const Mat4 view = glm::rotate(Mat4(1.0f), glm::radians(180.0f - TurnDegrees), engine::Vec3{0, 1, 0});
    raster.SetView(glm::inverse(view), ViewMin, ViewMax);
    raster.SetLight({0.35f, -0.55f, 0.75f}, {0.62f, 0.6f, 0.58f, 1}, {0.5f, 0.5f, 0.55f, 1});

    const std::shared_ptr<const engine::Material> fallbackAccent = Load("player/materials/accent_white.json");
    auto pick = [&](const std::shared_ptr<engine::Material>& own, const std::shared_ptr<engine::Material>& gift) {
        return asGift && gift ? gift.get() : own.get();
    };
    const engine::Material* skin = pick(c.Skin(), c.SkinGift());
    const engine::Material* accent = pick(c.Accent(), c.SkinGift());
    if (!accent) accent = fallbackAccent.get();
    const engine::Material* hair = asGift && c.HairGift() ? c.HairGift().get() : pick(c.Hair(), c.SkinGift());
    // Near pieces first, so most of what they cover fails the depth test before it is shaded.
    const Mat4 figure(1.0f);
    if (auto top = engine::TopMesh(c.NumberTop())) raster.Draw(*top, figure, {pick(c.Top(), c.SkinGift()), accent});
    if (auto bottom = engine::BottomMesh(c.NumberBottom()))
        raster.Draw(*bottom, figure, {pick(c.Bottom(), c.SkinGift()), accent});
    if (auto shoes = engine::ShoesMesh(c.NumberShoes())) raster.Draw(*shoes, figure, {pick(c.Shoes(), c.SkinGift()), accent});
    const Mat4 head = glm::translate(Mat4(1.0f), engine::BodyBones::RestPosition(engine::BodyBones::Index("head")));
    if (!asGift)
        if (auto face = Load("player/materials/face.json")) raster.Draw(*engine::FaceMesh(), head, {face.get()});
    if (auto hairMesh = engine::HairMesh(c.NumberHair()); hairMesh && hair) raster.Draw(*hairMesh, head, {hair, accent});
    if (skin) raster.Draw(*engine::SharedBodyMesh(), figure, {skin});
    return raster.Resolve(2.0f, {0.22f, 0.12f, 0.3f, 0.85f});
}

namespace {
Kept& Entry(const std::shared_ptr<const PlayerConfig>& config, bool asGift) {
    Kept& kept = Cache()[{config.get(), asGift}];
    if (kept.config.lock() != config) kept = {config, nullptr};  // another record at the same address
    return kept;
}
// What a world that draws no interface keeps instead: nobody sees a portrait there, and drawing
// each skin costs milliseconds of a headless run.
std::shared_ptr<const engine::OverlayTexture> Unseen() {
    static const auto blank = [] {
        auto t = std::make_shared<engine::OverlayTexture>();
        t->width = Width;
        t->height = Height;
        t->rgba.assign(std::size_t(Width) * Height * 4, 0);
        t->version = 1;
        return t;
    }();
    return blank;
}
bool Unseen(const engine::World* world) { return world && !world->Options().drawInterface; }
long long& LastDrawFrame() {
    static long long frame = -1;
    return frame;
}
}  // namespace

std::shared_ptr<const engine::OverlayTexture> Of(const std::shared_ptr<const PlayerConfig>& config, bool asGift) {
    if (!config) return nullptr;
    Kept& kept = Entry(config, asGift);
    if (!kept.picture && Unseen(engine::World::Current())) return Unseen();
    if (!kept.picture) {
        kept.picture = Render(*config, asGift);
        LastDrawFrame() = engine::Time::FrameCount();
    }
    return kept.picture;
}

std::shared_ptr<const engine::OverlayTexture> OfThisFrame(const std::shared_ptr<const PlayerConfig>& config, bool asGift) {
    if (!config) return nullptr;
    if (Kept& kept = Entry(config, asGift); kept.picture) return kept.picture;
    if (Unseen(engine::World::Current())) return Unseen();
    if (LastDrawFrame() == engine::Time::FrameCount()) return nullptr;
    return Of(config, asGift);
}

}  // namespace game::StorePortraits

/*
 * Loads named sprites, draws them from signed distances and caches the images in one shared atlas.
 * SpriteAtlas::Get rounds the wanted size to a step, looks up sprite and size, and on a miss
 * reserves a place and calls RasterizeSprite straight into the atlas pixels. That evaluates
 * Distance for every layer at every pixel and blends the layers in list order. The atlas is a
 * single static state, and any Get may restart it, which changes Generation.
 */
#include "engine/ui/sprite.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

#include "engine/content/assets.h"
#include "engine/content/json.h"
#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/render/font.h"

namespace engine {

ENGINE_REGISTER_RECORD(SpriteLibrary);

void SpriteLayer::Reflect(Fields& f) {
    f("shape", shape)("center", center)("size", size)("radius", radius)("inner", inner)("thickness", thickness)(
        "outline", outline)("rotation", rotation)("count", count)("points", points)("color", color)("cut", cut);
}

void Sprite::Reflect(Fields& f) { f("name", name)("size", size)("layers", layers); }

void SpriteLibrary::Reflect(Fields& f) {
    std::vector<Sprite> defs;
    if (!f.Reading())
        for (auto& s : sprites_) defs.push_back(*s);
    f("sprites", defs);
    if (!f.Reading()) return;
    ReadContext& c = *f.Context();
    std::set<std::string> names;
    // Reading replaces the list, while sprites already handed out live on through their shared
    // pointers.
    sprites_.clear();
    for (std::size_t i = 0; i < defs.size(); ++i) {
        const Sprite& s = defs[i];
        std::string base = c.JsonPath();
        std::string at = base + "/sprites/" + std::to_string(i);
        if (s.name.empty()) c.ErrorAt(at + "/name", "a sprite needs a name");
        // Find returns the first match, so a second sprite of the same name could never be
        // reached.
        if (!names.insert(s.name).second) c.ErrorAt(at + "/name", "duplicate sprite name \"" + s.name + "\"");
        if (s.size.x <= 0 || s.size.y <= 0) c.ErrorAt(at + "/size", "must be positive");
        // The drawing code relies on these limits: Polygon starts from the first corner, and count
        // is a divisor for stars and gears.
        for (std::size_t k = 0; k < s.layers.size(); ++k) {
            const SpriteLayer& l = s.layers[k];
            std::string lat = at + "/layers/" + std::to_string(k);
            if (l.shape == SpriteShape::Polygon && l.points.size() < 3) c.ErrorAt(lat + "/points", "a polygon needs 3 points");
            if (l.shape == SpriteShape::Lines && l.points.size() < 2) c.ErrorAt(lat + "/points", "a stroke needs 2 points");
            if ((l.shape == SpriteShape::Star || l.shape == SpriteShape::Gear) && (l.count < 2 || l.count > 64))
                c.ErrorAt(lat + "/count", "must be 2..64");
        }
        sprites_.push_back(std::make_shared<const Sprite>(s));
    }
}

SpritePtr SpriteLibrary::Find(const std::string& name) const {
    for (auto& s : sprites_)
        if (s->name == name) return s;
    return nullptr;
}

std::shared_ptr<const SpriteLibrary> SpriteLibrary::Get() {
    static std::string root;
    static std::shared_ptr<const SpriteLibrary> lib;
    static bool tried = false;
    // The result is kept per assets root, failures included, so a missing library is not looked up
    // and logged again on each call.
    if (!tried || root != Assets::Root()) {
        tried = true;
        root = Assets::Root();
        lib = Assets::Exists(Path) ? Assets::Load<SpriteLibrary>(Path) : nullptr;
        if (!lib && !Assets::Exists(Path)) Log::Error(std::string(Path) + ": no sprite library, images have no sprites");
    }
    return lib;
}

SpritePtr SpriteLibrary::Named(const std::string& name) {
    auto lib = Get();
    return lib ? lib->Find(name) : nullptr;
}

// On an error v keeps its previous value; only an explicit null clears it.
void FieldCodec<SpritePtr>::Read(const Json& j, SpritePtr& v, ReadContext& c) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    if (!j.is_string()) {
        c.Error(std::string("expected a sprite name, got ") + JsonTypeName(j));
        return;
    }
    std::string name = j.get<std::string>();
    SpritePtr s = SpriteLibrary::Named(name);
    if (!s) {
        c.Error("unknown sprite \"" + name + "\" (not in " + SpriteLibrary::Path + ")");
        return;
    }
    v = s;
}

// ---- rasterising ------------------------------------------------------------------------

namespace {

float Dot2(Vec2 v) { return glm::dot(v, v); }

float RoundBox(Vec2 p, Vec2 half, float r) {
    // A radius above half the shorter side is cut down: a 20 x 10 box with radius 8 uses 5 and
    // gets fully round ends.
    r = std::min(r, std::min(half.x, half.y));
    // q is measured from the centre of the corner arc. For half size (10, 5) and r 5, the point
    // (10, 5) gives q (5, 5) and a distance of 7.07 - 5 = 2.07, so the sharp corner lies outside.
    Vec2 q = glm::abs(p) - half + r;
    return std::min(std::max(q.x, q.y), 0.0f) + glm::length(glm::max(q, Vec2(0))) - r;
}

float Polygon(Vec2 p, const std::vector<Vec2>& v) {
    std::size_t n = v.size();
    // d holds the smallest squared distance to an edge, so one square root at the end is enough; s
    // is the sign.
    float d = Dot2(p - v[0]), s = 1;
    for (std::size_t i = 0, j = n - 1; i < n; j = i, ++i) {
        Vec2 e = v[j] - v[i], w = p - v[i];
        // The lower bound on the divisor keeps repeated corners, which form an edge of zero
        // length, from dividing by zero.
        Vec2 b = w - e * Math::Clamp01(glm::dot(w, e) / std::max(glm::dot(e, e), 1e-12f));
        d = std::min(d, Dot2(b));
        // Flips the sign for each edge crossed by a horizontal ray from p; an odd number of
        // crossings means inside. Pairing >= with < counts a corner shared by two edges once.
        bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

float Segment(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 pa = p - a, ba = b - a;
    float h = Math::Clamp01(glm::dot(pa, ba) / std::max(glm::dot(ba, ba), 1e-12f));
    return glm::length(pa - ba * h);
}

// Heart with its tip at the origin, about 1.1 high.
float Heart(Vec2 p) {
    // The shape is symmetric, so only the right half is worked out: an arc above the line x + y =
    // 1, and below it the nearer of the top notch and the straight side.
    p.x = std::fabs(p.x);
    if (p.y + p.x > 1.0f) return std::sqrt(Dot2(p - Vec2(0.25f, 0.75f))) - std::sqrt(2.0f) / 4.0f;
    float a = Dot2(p - Vec2(0.0f, 1.0f)), b = Dot2(p - 0.5f * std::max(p.x + p.y, 0.0f));
    return std::sqrt(std::min(a, b)) * Math::Sign(p.x - p.y);
}

Vec2 Rotate(Vec2 p, float degrees) {
    float a = degrees * Math::Deg2Rad, c = std::cos(a), s = std::sin(a);
    return {c * p.x - s * p.y, s * p.x + c * p.y};
}

// Holds what is computed once per image instead of per pixel. l points into the sprite's layers,
// so the sprite must outlive it.
struct PreparedLayer {
    const SpriteLayer* l;
    std::vector<Vec2> star;  // star corners (sprite units)
};

// Signed distance in screen pixels (negative inside).
float Distance(const PreparedLayer& pl, Vec2 px, Vec2 s, float smin) {
    const SpriteLayer& l = *pl.l;
    if (l.shape == SpriteShape::Rect) {
        // Rectangles are measured in pixels so that stretching does not distort their corners: a
        // 100 x 100 sprite drawn at 300 x 100 has s (3, 1) and smin 1, and a radius of 10 stays 10
        // pixels both ways.
        Vec2 c = l.center * s;
        Vec2 p = Rotate(px - c, -l.rotation);
        return RoundBox(p, l.size * 0.5f * s, l.radius * smin);
    }
    Vec2 q = px / s;
    Vec2 p = Rotate(q - l.center, -l.rotation);
    float d = 0;
    switch (l.shape) {
    case SpriteShape::Circle: d = glm::length(p) - l.radius; break;
    // Takes q, not p: polygon and line points are placed directly in the sprite, unaffected by
    // center and rotation.
    case SpriteShape::Polygon: d = Polygon(q, l.points); break;
    case SpriteShape::Star: d = Polygon(p, pl.star); break;
    case SpriteShape::Lines: {
        d = 1e9f;
        for (std::size_t i = 0; i + 1 < l.points.size(); ++i)
            d = std::min(d, Segment(q, l.points[i], l.points[i + 1]));
        d -= l.thickness * 0.5f;
        break;
    }
    case SpriteShape::Heart: {
        // Heart reaches 0.75 + sqrt(2)/4, about 1.104, so k scales it to size.y. The next line
        // moves the origin from the centre to the tip.
        float k = std::max(l.size.y, 1e-3f) / 1.104f;
        d = Heart((p + Vec2(0, l.size.y * 0.5f)) / k) * k;
        break;
    }
    case SpriteShape::Gear: {
        float body = glm::length(p) - (l.radius - l.inner);
        float step = 2 * Math::PI / l.count;
        float a = std::atan2(p.y, p.x);
        float tooth = 1e9f;
        // Each tooth fills half of its pitch along the body: radius 50, inner 10 and 8 teeth give
        // a body of 40, a step of 0.785 and a half width of 7.85.
        float halfW = (l.radius - l.inner) * step * 0.25f;
        // Checks the nearest tooth and both neighbours, as a point between two teeth may be close
        // to either.
        for (int k = -1; k <= 1; ++k) {
            float ta = (std::round(a / step) + k) * step;
            Vec2 tp = Rotate(p, -ta * Math::Rad2Deg) - Vec2(l.radius - l.inner * 0.5f, 0);
            tooth = std::min(tooth, RoundBox(tp, {l.inner * 0.5f + 0.5f, halfW}, halfW * 0.3f));
        }
        d = std::min(body, tooth);
        break;
    }
    case SpriteShape::Rect: break;
    }
    // Converts to pixels by the smaller scale, so under uneven stretching the distance is
    // approximate.
    return d * smin;
}

}  // namespace

void RasterizeSprite(const Sprite& sprite, int w, int h, std::uint8_t* rgba, int stride) {
    Vec2 s{w / sprite.size.x, h / sprite.size.y};
    float smin = std::min(s.x, s.y);
    std::vector<PreparedLayer> layers;
    for (auto& l : sprite.layers) {
        PreparedLayer pl{&l, {}};
        if (l.shape == SpriteShape::Star)
            for (int i = 0; i < 2 * l.count; ++i) {
                // Corners alternate between outer and inner radius, starting with a point straight
                // up; 5 points make 10 corners, 36 degrees apart.
                float a = Math::PI * 0.5f + i * Math::PI / l.count;
                float r = (i % 2 == 0) ? l.radius : l.inner;
                pl.star.push_back({std::cos(a) * r, std::sin(a) * r});
            }
        layers.push_back(std::move(pl));
    }
    for (int row = 0; row < h; ++row) {
        std::uint8_t* out = rgba + std::size_t(row) * stride;
        for (int col = 0; col < w; ++col) {
            // Samples pixel centres and flips the rows, since sprite y goes up: with h = 4, row 0
            // samples y = 3.5.
            Vec2 px{col + 0.5f, (h - 1 - row) + 0.5f};
            float r = 0, g = 0, b = 0, a = 0;  // premultiplied
            float nearest = 1e9f;
            Color edge{1, 1, 1, 0};
            for (auto& pl : layers) {
                const SpriteLayer& l = *pl.l;
                float d = Distance(pl, px, s, smin);
                // Folds the shape into a band centred on its edge: an outline of 4 at scale 1
                // covers distances -2..2.
                if (l.outline > 0) d = std::fabs(d) - l.outline * smin * 0.5f;
                // A ramp one pixel wide smooths the edge: distance 0 gives half coverage, -0.5 or
                // less gives full.
                float cover = Math::Clamp01(0.5f - d);
                // Only layers earlier in the list are reduced. Colour and alpha shrink together
                // because they are premultiplied.
                if (l.cut) {
                    r *= 1 - cover, g *= 1 - cover, b *= 1 - cover, a *= 1 - cover;
                    continue;
                }
                if (d < nearest) nearest = d, edge = l.color;
                float ca = cover * l.color.a;
                r = l.color.r * ca + r * (1 - ca);
                g = l.color.g * ca + g * (1 - ca);
                b = l.color.b * ca + b * (1 - ca);
                a = ca + a * (1 - ca);
            }
            // Transparent pixels take the nearest colour so filtering does not darken edges.
            if (a > 1e-4f) r /= a, g /= a, b /= a;
            else r = edge.r, g = edge.g, b = edge.b;
            // The colour is straight again by now; adding 0.5 rounds to the nearest byte instead
            // of down.
            out[col * 4 + 0] = std::uint8_t(Math::Clamp01(r) * 255 + 0.5f);
            out[col * 4 + 1] = std::uint8_t(Math::Clamp01(g) * 255 + 0.5f);
            out[col * 4 + 2] = std::uint8_t(Math::Clamp01(b) * 255 + 0.5f);
            out[col * 4 + 3] = std::uint8_t(Math::Clamp01(a) * 255 + 0.5f);
        }
    }
}

// ---- atlas ------------------------------------------------------------------------------

namespace SpriteAtlas {
namespace {
// The atlas starts small (the start panel's sprites fill a tenth of it) and doubles when full, up
// to the largest; each growth starts over, as a full atlas does.
constexpr int FirstSize = 1024, Size = 2048;
// With its margin, a side of 1024 is wider than the first atlas and has to wait for the growth to
// 2048.
constexpr int MaxSide = 1024;

// Each size step of a sprite is an entry of its own, and sprites are told apart by address, not by
// name.
struct Key {
    const Sprite* sprite;
    int w, h;
    bool operator==(const Key&) const = default;
};
struct KeyHash {
    std::size_t operator()(const Key& k) const {
        return std::hash<const void*>()(k.sprite) ^ (std::size_t(k.w) << 20) ^ (std::size_t(k.h) << 4);
    }
};
struct Entry {
    SpritePtr keep;  // pins the sprite so its address is not reused while cached
    Region region;
};

struct State {
    OverlayTexture texture;
    AtlasShelves shelves{FirstSize};
    std::unordered_map<Key, Entry, KeyHash> entries;
    Region white;
    int whiteX = 0, whiteY = 0;
    std::uint64_t generation = 0;
    State() { Reset(FirstSize); }
    void Reset(int size) {
        // The pixels are laid down when first needed: a world that draws nothing never does.
        texture.width = texture.height = size;
        texture.rgba.clear();
        shelves.Reset(size);
        entries.clear();
        // Placed first after every reset, so White is available however full the atlas gets.
        shelves.Place(4, 4, whiteX, whiteY);
        // Both corners are the middle of the 4 x 4 block, which keeps filtered samples inside the
        // white pixels.
        white.uvMin = white.uvMax = {(whiteX + 2.0f) / size, (whiteY + 2.0f) / size};
        // The version marks changed pixels, the generation marks regions that no longer hold.
        ++texture.version;
        ++generation;
    }
    // Must be used for any access to the pixels, because Reset leaves rgba empty and the white
    // block is painted here.
    OverlayTexture& Pixels() {
        if (texture.rgba.empty()) {
            const int size = texture.width;
            texture.rgba.assign(std::size_t(size) * size * 4, 0);
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    for (int k = 0; k < 4; ++k) texture.rgba[(std::size_t(whiteY + r) * size + whiteX + c) * 4 + k] = 255;
        }
        return texture;
    }
};
State& S() {
    static State s;
    return s;
}

// Steps of a quarter octave, so a sprite is never drawn more than 19% smaller than rasterised.
int Bucket(float px) {
    // Written as a negation so that NaN also ends up at 8.
    if (!(px > 8)) return 8;
    if (px >= MaxSide) return MaxSide;
    // A width of 20 gives 4 * log2(2.5) = 5.29, so k is 6 and the result 23; 22 lands on the same
    // step and shares the image. The small subtraction stops rounding noise from pushing an exact
    // step up to the next.
    int k = int(std::ceil(4 * std::log2(px / 8) - 1e-4f));
    return std::min(MaxSide, int(std::ceil(8 * std::exp2(k / 4.0f))));
}
}  // namespace

const OverlayTexture& Texture() { return S().Pixels(); }
std::uint64_t Generation() { return S().generation; }
Region White() { return S().white; }

Region Get(const SpritePtr& sprite, float w, float h) {
    if (!sprite) return White();
    State& st = S();
    Key key{sprite.get(), Bucket(w), Bucket(h)};
    if (auto it = st.entries.find(key); it != st.entries.end()) return it->second.region;
    int x = 0, y = 0;
    // The extra 2 reserves a one pixel margin on every side, left transparent so that neighbours
    // do not bleed in when filtered.
    while (!st.shelves.Place(key.w + 2, key.h + 2, x, y)) {
        bool grows = st.texture.width < Size;
        // Ends the loop: if even an empty atlas of the largest size has no room, another reset
        // would not help.
        if (!grows && st.entries.empty()) return st.white;
        st.Reset(grows ? st.texture.width * 2 : Size);
    }
    const int size = st.texture.width;
    x += 1, y += 1;
    // Pixels() rather than the raw buffer, since a reset just above may have emptied it. The
    // stride is the atlas row, so the sprite is written in place.
    RasterizeSprite(*sprite, key.w, key.h, &st.Pixels().rgba[(std::size_t(y) * size + x) * 4], size * 4);
    ++st.texture.version;
    Region r{{float(x) / size, float(y) / size}, {float(x + key.w) / size, float(y + key.h) / size}};
    st.entries[key] = {sprite, r};
    return r;
}
}  // namespace SpriteAtlas

}  // namespace engine

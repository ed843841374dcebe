/*
 * Produces the RGBA pixels of a texture from its name: generated grey patterns for the built-in
 * names, decoded PNG files for the rest. Get looks in its cache first, then lets BuiltIn paint the
 * image through Pattern, and turns to a file when no pattern has that name, so a built-in name
 * wins over a file called the same. Successful results stay cached for the life of the process, so
 * a file changed on disk is not read again.
 */
#include "engine/render/texture.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/content/assets.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

namespace engine::Textures {

namespace {
// 0 inside a shape (distance < 0), 255 outside, a ramp of one pixel between.
std::uint8_t Edge(float distance) { return static_cast<std::uint8_t>(std::clamp(distance + 0.5f, 0.0f, 1.0f) * 255.0f); }

// Asks shade for one grey value per pixel and stores it as opaque RGBA, row by row from y = 0.
std::shared_ptr<OverlayTexture> Pattern(int size, std::uint8_t (*shade)(int x, int y)) {
    auto t = std::make_shared<OverlayTexture>();
    t->width = t->height = size;
    t->rgba.resize(static_cast<std::size_t>(size * size * 4));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            std::uint8_t v = shade(x, y);
            auto* p = &t->rgba[static_cast<std::size_t>((y * size + x) * 4)];
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    t->version = 1;
    return t;
}

std::shared_ptr<OverlayTexture> BuiltIn(const std::string& name) {
    if (name == "white") return Pattern(4, [](int, int) -> std::uint8_t { return 255; });
    // Squares of 32 pixels: (40, 10) gives 1 ^ 0 = 1, so 200; (40, 40) gives 1 ^ 1 = 0, so 255.
    if (name == "checker")
        return Pattern(64, [](int x, int y) -> std::uint8_t { return ((x / 32) ^ (y / 32)) & 1 ? 200 : 255; });
    if (name == "stripes")
        return Pattern(64, [](int, int y) -> std::uint8_t { return (y / 16) & 1 ? 140 : 255; });
    if (name == "grid")
        return Pattern(64, [](int x, int y) -> std::uint8_t { return (x % 64 < 3 || y % 64 < 3) ? 150 : 255; });
    // Masks for two-colour materials (black = pattern colour), edges softened over a pixel.
    if (name == "pattern_stripes")
        return Pattern(64, [](int, int y) -> std::uint8_t { return Edge(std::fabs(float(y % 32) - 15.5f) - 8.0f); });
    if (name == "pattern_dots")
        return Pattern(64, [](int x, int y) -> std::uint8_t {
            // 15.5 is the middle of a tile whose pixels run from 0 to 31, which keeps the dot
            // symmetric.
            float dx = float(x % 32) - 15.5f, dy = float(y % 32) - 15.5f;
            return Edge(std::sqrt(dx * dx + dy * dy) - 8.5f);
        });
    if (name == "pattern_check")
        return Pattern(64, [](int x, int y) -> std::uint8_t {
            // Gingham: the crossing of two stripe sets is darkest.
            float a = float(Edge(std::fabs(float(x % 32) - 15.5f) - 8.0f)) / 255.0f;
            float b = float(Edge(std::fabs(float(y % 32) - 15.5f) - 8.0f)) / 255.0f;
            // The mean of both sets: black in both gives 0, in one 127, in neither 255.
            return static_cast<std::uint8_t>(255.0f * (a + b) * 0.5f);
        });
    return nullptr;
}
}  // namespace

// Repeats the names BuiltIn tests, without painting anything; a pattern added there has to be
// added here too.
bool IsBuiltIn(const std::string& name) {
    for (const char* n : {"white", "checker", "stripes", "grid", "pattern_stripes", "pattern_dots", "pattern_check"})
        if (name == n) return true;
    return false;
}

std::shared_ptr<const OverlayTexture> Get(const std::string& name, std::string* error) {
    static std::map<std::string, std::shared_ptr<const OverlayTexture>> cache;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    std::shared_ptr<OverlayTexture> t = BuiltIn(name);
    if (!t) {
        int w = 0, h = 0, n = 0;
        std::string full = Assets::FullPath(name);
        stbi_uc* data = stbi_load(full.c_str(), &w, &h, &n, 4);
        // A failure returns before the cache is written, so a later call tries the file again.
        if (!data) {
            if (error) *error = "texture \"" + name + "\" cannot be read (" + stbi_failure_reason() + ")";
            return nullptr;
        }
        t = std::make_shared<OverlayTexture>();
        t->width = w;
        t->height = h;
        // The copy lets the decoder's buffer be freed at once; widening w first keeps the product
        // out of int.
        t->rgba.assign(data, data + static_cast<std::size_t>(w) * h * 4);
        t->version = 1;
        stbi_image_free(data);
    }
    cache[name] = t;
    return t;
}

}  // namespace engine::Textures

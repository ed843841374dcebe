/*
 * Holds a material's named floats, colors and texture slots and flattens them into the uniform
 * list a draw needs. ResolveUniforms merges the sources by name: the material's own value first,
 * then the global set through Shader, then the default in Known(). The globals are one set shared
 * by all materials, so changing one affects every later resolve of a material without its own
 * value. Texture paths are looked up through Textures when a material is read, when a path is set
 * and when the image is asked for.
 */
#include "engine/render/material.h"

#include <unordered_map>

#include "engine/content/registry.h"
#include "engine/render/texture.h"

namespace engine {

ENGINE_REGISTER_RECORD(Material);

void TextureSlot::Reflect(Fields& f) {
    f("texture", texture)("offset", offset)("scale", scale);
}

std::shared_ptr<Material> Material::Create(ShaderType shader, const Color& color) {
    auto m = std::make_shared<Material>();
    m->shader = shader;
    m->color = color;
    return m;
}

// The name shows the origin: "Rock" becomes "Rock (Instance)", and an unnamed material uses its
// asset path as the base. Cloning a clone appends the suffix again.
std::shared_ptr<Material> Material::Clone() const {
    auto m = std::make_shared<Material>(*this);
    std::string base = name_.empty() ? AssetPath() : name_;
    m->name_ = base + " (Instance)";
    return m;
}

void Material::Reflect(Fields& f) {
    f("name", name_)("shader", shader)("color", color)("transparent", transparent)("doubleSided", doubleSided);
    f("floats", floats_)("colors", colors_)("textures", textures_);
    // Paths are checked only while reading with a context to report to. A failed lookup is
    // recorded as an error, but the slot keeps its path and the loop goes on to the others.
    if (f.Reading() && f.Context()) {
        ReadContext& ctx = *f.Context();
        for (auto& [slot, t] : textures_) {
            if (t.texture.empty()) continue;
            std::string error;
            if (!Textures::Get(t.texture, &error)) {
                // The scopes must be alive when Error runs, so that the message is placed at
                // textures, slot, texture.
                PathScope a(ctx, "textures"), b(ctx, slot), c(ctx, "texture");
                ctx.Error(error);
            }
        }
    }
}

float Material::GetFloat(const std::string& name, float fallback) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? fallback : it->second;
}

Color Material::GetColor(const std::string& name) const {
    // "_Color" lives in its own field, not in the map; SetColor makes the same split, so the two
    // must change together.
    if (name == "_Color") return color;
    auto it = colors_.find(name);
    return it == colors_.end() ? Color{} : it->second;
}

void Material::SetColor(const std::string& name, const Color& value) {
    if (name == "_Color") color = value;
    else colors_[name] = value;
}

bool Material::SetTexture(const std::string& name, const std::string& texture, std::string* error) {
    // Checked before the map is touched, so a failed lookup neither creates nor changes a slot. An
    // empty path skips the check and clears the slot's path, keeping its offset and scale.
    if (!texture.empty() && !Textures::Get(texture, error)) return false;
    textures_[name].texture = texture;
    return true;
}

Vec2 Material::GetTextureOffset(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? Vec2{0, 0} : it->second.offset;
}

Vec2 Material::GetTextureScale(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? Vec2{1, 1} : it->second.scale;
}

std::shared_ptr<const OverlayTexture> Material::GetTextureImage(const std::string& name) const {
    auto it = textures_.find(name);
    if (it == textures_.end()) return nullptr;
    // An image held by the slot wins over its path.
    if (it->second.image) return it->second.image;
    if (it->second.texture.empty()) return nullptr;
    return Textures::Get(it->second.texture);
}

namespace {
struct Globals {
    std::unordered_map<std::string, float> floats;
    std::unordered_map<std::string, Color> colors;
};
Globals& G() {
    // Built on first use, so globals can be set even from another file's static initializers.
    static Globals g;
    return g;
}

struct KnownUniform {
    const char* name;
    UniformValue::Kind kind;
    Vec4 fallback;
};
// The parameters the built-in shaders read, with their defaults.
const std::vector<KnownUniform>& Known() {
    using K = UniformValue::Kind;
    static const std::vector<KnownUniform> known = {
        {"_Color", K::Color, {1, 1, 1, 1}},        {"_TintColor", K::Color, {1, 1, 1, 1}},
        {"_Blink_Fx", K::Float, {0, 0, 0, 0}},     {"BlinkFX", K::Float, {0, 0, 0, 0}},
        {"_GlobalBlink", K::Float, {0, 0, 0, 0}},  {"_Blend", K::Float, {0, 0, 0, 0}},
        {"_BlendColor", K::Color, {0, 0, 0, 1}},   {"_BlendMin", K::Float, {0, 0, 0, 0}},
        {"_ShadowColor", K::Color, {1, 1, 1, 0}},  {"OffsetZ", K::Float, {0, 0, 0, 0}},
        {"_Curvature", K::Float, {0, 0, 0, 0}},    {"_ScrollX", K::Float, {0, 0, 0, 0}},
        {"_ScrollY", K::Float, {0, 0, 0, 0}},      {"_mult", K::Float, {1, 0, 0, 0}},
        {"_Exponent", K::Float, {1, 0, 0, 0}},     {"_SkyColor", K::Color, {0.25f, 0.45f, 0.8f, 1}},
        {"_HorizonColor", K::Color, {0.8f, 0.85f, 0.9f, 1}}, {"_GroundColor", K::Color, {0.4f, 0.4f, 0.42f, 1}},
        {"_PatternColor", K::Color, {0, 0, 0, 0}},
    };
    return known;
}

Vec4 ToVec(const Color& c) { return {c.r, c.g, c.b, c.a}; }
}  // namespace

namespace Shader {
void SetGlobalFloat(const std::string& name, float value) { G().floats[name] = value; }
float GetGlobalFloat(const std::string& name, float fallback) {
    auto it = G().floats.find(name);
    return it == G().floats.end() ? fallback : it->second;
}
void SetGlobalColor(const std::string& name, const Color& value) { G().colors[name] = value; }
Color GetGlobalColor(const std::string& name, const Color& fallback) {
    auto it = G().colors.find(name);
    return it == G().colors.end() ? fallback : it->second;
}
bool HasGlobal(const std::string& name) { return G().floats.count(name) || G().colors.count(name); }
void ClearGlobals() {
    G().floats.clear();
    G().colors.clear();
}
}  // namespace Shader

const char* MainTextureSlot(ShaderType shader) { return shader == ShaderType::LitScroll ? "_Texture" : "_MainTex"; }

// Known parameters come first, in table order, then the extras. For "_mult", an own value of 3
// beats a global 2, and with neither the result is 1.
void ResolveUniforms(const Material& m, std::vector<UniformValue>& out) {
    out.clear();
    auto& g = G();
    // Keeps the loops over extras below from adding a table name a second time.
    auto known = [](const std::string& n) {
        for (auto& k : Known())
            if (n == k.name) return true;
        return false;
    };
    for (auto& k : Known()) {
        UniformValue u{k.kind, k.name, k.fallback};
        if (k.kind == UniformValue::Kind::Float) {
            if (auto it = m.Floats().find(k.name); it != m.Floats().end()) u.value.x = it->second;
            else if (auto gt = g.floats.find(k.name); gt != g.floats.end()) u.value.x = gt->second;
        } else {
            if (m.HasColor(k.name)) u.value = ToVec(m.GetColor(k.name));
            else if (auto gt = g.colors.find(k.name); gt != g.colors.end()) u.value = ToVec(gt->second);
        }
        out.push_back(std::move(u));
    }
    for (auto& [n, v] : m.Floats())
        if (!known(n)) out.push_back({UniformValue::Kind::Float, n, {v, 0, 0, 0}});
    for (auto& [n, v] : m.Colors())
        if (!known(n)) out.push_back({UniformValue::Kind::Color, n, ToVec(v)});
    // A global is dropped only if the material has the same name with the same kind; a float and a
    // color sharing a name are both listed.
    for (auto& [n, v] : g.floats)
        if (!known(n) && !m.HasFloat(n)) out.push_back({UniformValue::Kind::Float, n, {v, 0, 0, 0}});
    for (auto& [n, v] : g.colors)
        if (!known(n) && !m.HasColor(n)) out.push_back({UniformValue::Kind::Color, n, ToVec(v)});
    const char* main = MainTextureSlot(m.shader);
    bool mainSeen = false;
    for (auto& [n, t] : m.Textures()) {
        // Packed as scale in xy and offset in zw: scale (2, 2) with offset (0.5, 0) gives {2, 2,
        // 0.5, 0}.
        out.push_back({UniformValue::Kind::TextureST, n + "_ST", {t.scale.x, t.scale.y, t.offset.x, t.offset.y}});
        mainSeen |= n == main;
    }
    // Uniforms keep their last value in a GL program, so the main slot gets an identity transform
    // even when unset; otherwise an earlier material's tiling could remain.
    if (!mainSeen) out.push_back({UniformValue::Kind::TextureST, std::string(main) + "_ST", {1, 1, 0, 0}});
}

// The first match wins. The pointer refers into `values`, so it is invalid once that vector is
// refilled or grows.
const UniformValue* FindUniform(const std::vector<UniformValue>& values, const std::string& name) {
    for (auto& v : values)
        if (v.name == name) return &v;
    return nullptr;
}

}  // namespace engine

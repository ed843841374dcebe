#pragma once
// Materials: authored records (assets/materials/*.json) or made in code. A shader kind, a main
// colour and named parameters (floats, colours, textures with offset and scale). Parameters reach the
// shader as uniforms of the same name; a texture "N" also sets "N_ST" = (scale, offset).
// A material loaded from content is shared by every renderer that names it; Renderer::Materials()
// hands out per-renderer instances.
//
//   { "type": "Material", "shader": "Lit", "color": [1, 0.6, 0.2],
//     "floats": { "_Blink_Fx": 0 }, "colors": { "_TintColor": [1, 1, 1, 1] },
//     "textures": { "_MainTex": { "texture": "checker", "offset": [0, 0], "scale": [4, 4] } } }
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/enum.h"
#include "engine/content/record.h"
#include "engine/core/math.h"
#include "engine/render/overlay.h"

namespace engine {

// Unlit: colour x texture. Lit: sun, ambient, shadows, fog. With a "_PatternColor" of alpha above 0
// the main texture is a mask instead: white shows the main colour, black the pattern colour (two-colour
// stripes, dots and checks on clothes: the built-in "pattern_stripes", "pattern_dots", "pattern_check"). LitScroll: lit, with "_Texture"
// scrolling by ("_ScrollX", "_ScrollY") per second on top of its offset. Sky: vertical gradient
// "_GroundColor" -> "_HorizonColor" -> "_SkyColor" times the brightness "_mult".
ENGINE_ENUM(ShaderType, Unlit, Lit, LitScroll, Sky)

struct TextureSlot {
    std::string texture;  // asset path of a PNG or a built-in name
    Vec2 offset{0, 0};
    Vec2 scale{1, 1};
    std::shared_ptr<const OverlayTexture> image;  // set in code instead of `texture` (font atlas)
    void Reflect(Fields& f);
};

class Material : public Record {
public:
    Material() = default;
    Material(const Material&) = default;
    static std::shared_ptr<Material> Create(ShaderType shader, const Color& color = {});
    // An independent copy ("Name (Instance)").
    std::shared_ptr<Material> Clone() const;

    void Reflect(Fields& f) override;

    const std::string& Name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }

    ShaderType shader = ShaderType::Lit;
    Color color{};
    bool transparent = false;  // alpha blended, drawn after the opaque scene
    bool doubleSided = false;

    bool HasFloat(const std::string& name) const { return floats_.count(name) != 0; }
    float GetFloat(const std::string& name, float fallback = 0) const;
    void SetFloat(const std::string& name, float value) { floats_[name] = value; }
    bool HasColor(const std::string& name) const { return name == "_Color" || colors_.count(name) != 0; }
    Color GetColor(const std::string& name) const;  // "_Color" is the main colour; white when absent
    void SetColor(const std::string& name, const Color& value);

    bool HasTexture(const std::string& name) const { return textures_.count(name) != 0; }
    // Sets the image of a texture slot; false (slot unchanged) when it cannot be loaded.
    bool SetTexture(const std::string& name, const std::string& texture, std::string* error = nullptr);
    Vec2 GetTextureOffset(const std::string& name) const;
    void SetTextureOffset(const std::string& name, const Vec2& offset) { textures_[name].offset = offset; }
    Vec2 GetTextureScale(const std::string& name) const;
    void SetTextureScale(const std::string& name, const Vec2& scale) { textures_[name].scale = scale; }
    void SetTextureImage(const std::string& name, std::shared_ptr<const OverlayTexture> image) {
        textures_[name].image = std::move(image);
    }
    // The image of a slot; null when unset or unreadable.
    std::shared_ptr<const OverlayTexture> GetTextureImage(const std::string& name) const;

    const std::map<std::string, float>& Floats() const { return floats_; }
    const std::map<std::string, Color>& Colors() const { return colors_; }
    const std::map<std::string, TextureSlot>& Textures() const { return textures_; }

private:
    std::string name_;
    std::map<std::string, float> floats_;
    std::map<std::string, Color> colors_;
    std::map<std::string, TextureSlot> textures_;
};

// Values every material sees unless it sets the parameter itself ("BlinkFX", "OffsetZ",
// "_ShadowColor"). A new world starts without any.
namespace Shader {
void SetGlobalFloat(const std::string& name, float value);
float GetGlobalFloat(const std::string& name, float fallback = 0);
void SetGlobalColor(const std::string& name, const Color& value);
Color GetGlobalColor(const std::string& name, const Color& fallback = {});
bool HasGlobal(const std::string& name);
void ClearGlobals();
}  // namespace Shader

// What a material uploads for one draw: each parameter the shader of its kind knows (material
// value, else global value, else the shader's default), then every other parameter of the material
// and global value by name. The GL backend uploads exactly this list.
struct UniformValue {
    enum class Kind { Float, Color, TextureST } kind = Kind::Float;
    std::string name;
    Vec4 value{0, 0, 0, 0};  // float in x
};
void ResolveUniforms(const Material& m, std::vector<UniformValue>& out);
const UniformValue* FindUniform(const std::vector<UniformValue>& values, const std::string& name);
// The texture slot the shader samples as its main image ("_MainTex", or "_Texture" for LitScroll).
const char* MainTextureSlot(ShaderType shader);

}  // namespace engine

#pragma once
// One colour palette: materials, sprites, text materials, environment decoration and colours by
// key, plus the sky, fog and shadow colours of the scene.
#include <memory>
#include <string>
#include <vector>

#include "engine/content/record.h"
#include "engine/content/template.h"
#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/ui/sprite.h"

namespace game {

struct PalitraMaterial {
    std::string _key;
    std::vector<std::shared_ptr<engine::Material>> _materials;
    void Reflect(engine::Fields& f) { f("_key", _key)("_materials", _materials); }
};
struct PalitraImage {
    std::string _key;
    engine::SpritePtr _sprite;
    void Reflect(engine::Fields& f) { f("_key", _key)("_sprite", _sprite); }
};
// A 3D text cuts its glyphs out of the font atlas by alpha: a text material is unlit and
// alpha-blended, and the atlas takes its main image slot (an opaque material draws every glyph as
// a solid block).
bool IsTextMaterial(const engine::Material& material);

// The 3D text look of a key: the material its glyphs are drawn with (a text material).
struct PalitraTMP {
    std::string _key;
    std::shared_ptr<engine::Material> _materialTMP;
    void Reflect(engine::Fields& f) { f("_key", _key)("_materialTMP", _materialTMP); }
};
struct PalitraEnv {
    std::string _key;
    std::shared_ptr<const engine::Template> _pref;
    void Reflect(engine::Fields& f) { f("_key", _key)("_pref", _pref); }
};
struct PalitraColor {
    std::string _key;
    engine::Color _color{1, 1, 1, 1};
    void Reflect(engine::Fields& f) { f("_key", _key)("_color", _color); }
};

class PalitraAsset : public engine::Record {
public:
    void Reflect(engine::Fields& f) override;

    // First entry with exactly this key; nothing (white for colours) when the key is missing.
    const std::vector<std::shared_ptr<engine::Material>>* FindMaterials(const std::string& key) const;
    engine::SpritePtr FindSprite(const std::string& key) const;
    std::shared_ptr<engine::Material> FindMaterialTMP(const std::string& key) const;
    std::shared_ptr<const engine::Template> FindEnvirovment(const std::string& key) const;
    engine::Color FindColor(const std::string& key) const;

    std::vector<PalitraMaterial> _palitras;
    std::vector<PalitraImage> _palitrasSprite;
    std::vector<PalitraTMP> _palitrasTMP;
    std::vector<PalitraEnv> _envirovments;
    std::vector<PalitraColor> _palitrasColor;
    std::shared_ptr<engine::Material> _skyBox;
    engine::Color colorShadow{0, 0, 0, 1};
    engine::Color ColorFog{1, 1, 1, 1};
};

}  // namespace game

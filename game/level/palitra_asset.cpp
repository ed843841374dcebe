/*
 * Reads one palette from content and answers lookups by key. When reading, Reflect also reports
 * each text entry whose material fails IsTextMaterial. The Find methods share the linear search in
 * FindKey and turn a missing key into null or, for colours, white.
 */
#include "game/level/palitra_asset.h"

#include "engine/content/fields.h"
#include "engine/content/registry.h"

namespace game {

ENGINE_REGISTER_RECORD(PalitraAsset);

namespace {
// The result points into the given vector, so a change to that list can leave it dangling.
// FindMaterials hands such a pointer on to its caller.
template <class Entry>
const Entry* FindKey(const std::vector<Entry>& entries, const std::string& key) {
    for (const Entry& e : entries)
        if (e._key == key) return &e;
    return nullptr;
}
}  // namespace

bool IsTextMaterial(const engine::Material& m) {
    if (m.shader != engine::ShaderType::Unlit || !m.transparent) return false;
    const auto& textures = m.Textures();
    const auto main = textures.find(engine::MainTextureSlot(m.shader));
    // A slot that is absent and one that is present without a texture both count as free for the
    // font atlas.
    return main == textures.end() || main->second.texture.empty();
}

void PalitraAsset::Reflect(engine::Fields& f) {
    f("_palitras", _palitras)("_palitrasSprite", _palitrasSprite)("_palitrasTMP", _palitrasTMP)(
        "_envirovments", _envirovments)("_palitrasColor", _palitrasColor)("_skyBox", _skyBox)(
        "colorShadow", colorShadow)("ColorFog", ColorFog);
    // The context is dereferenced next and is needed only for reporting read errors, so any other
    // pass leaves here.
    if (!f.Reading()) return;
    engine::ReadContext& c = *f.Context();
    for (std::size_t i = 0; i < _palitrasTMP.size(); ++i) {
        const auto& material = _palitrasTMP[i]._materialTMP;
        if (!material || IsTextMaterial(*material)) continue;
        // These are named objects so that they live to the end of the iteration and are still in
        // place when the error is raised.
        engine::PathScope entry(c, "_palitrasTMP"), index(c, std::to_string(i)), field(c, "_materialTMP");
        c.Error("\"" + material->AssetPath() + "\" is not a text material (it needs \"shader\": \"Unlit\", " +
                "\"transparent\": true and no main texture of its own)");
    }
}

const std::vector<std::shared_ptr<engine::Material>>* PalitraAsset::FindMaterials(const std::string& key) const {
    const PalitraMaterial* e = FindKey(_palitras, key);
    return e ? &e->_materials : nullptr;
}

engine::SpritePtr PalitraAsset::FindSprite(const std::string& key) const {
    const PalitraImage* e = FindKey(_palitrasSprite, key);
    return e ? e->_sprite : nullptr;
}

std::shared_ptr<engine::Material> PalitraAsset::FindMaterialTMP(const std::string& key) const {
    const PalitraTMP* e = FindKey(_palitrasTMP, key);
    return e ? e->_materialTMP : nullptr;
}

std::shared_ptr<const engine::Template> PalitraAsset::FindEnvirovment(const std::string& key) const {
    const PalitraEnv* e = FindKey(_envirovments, key);
    return e ? e->_pref : nullptr;
}

engine::Color PalitraAsset::FindColor(const std::string& key) const {
    const PalitraColor* e = FindKey(_palitrasColor, key);
    return e ? e->_color : engine::Color{1, 1, 1, 1};
}

}  // namespace game

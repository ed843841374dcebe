/*
 * Applies palette entries to the scene, each component once in its Start. All follow one path:
 * fetch the PalitraManager instance, look the key up and write the result to a renderer, image,
 * text, material or new child entity. The palette must therefore exist before these Starts run;
 * without it they return and change nothing. Later palette changes are not followed.
 */
#include "game/level/coloring.h"

#include "engine/content/fields.h"
#include "engine/content/registry.h"
#include "engine/content/template.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/level/palitra_manager.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Coloring);
ENGINE_REGISTER_COMPONENT(ColoringImg);
ENGINE_REGISTER_COMPONENT(ColoringTMP);
ENGINE_REGISTER_COMPONENT(ColoringTMPColorFont);
ENGINE_REGISTER_COMPONENT(ColoringShader);
ENGINE_REGISTER_COMPONENT(ColoringEnv);

void Coloring::Reflect(engine::Fields& f) { f("_key", _key)("_render", _render); }

void Coloring::Start() {
    PalitraManager* palette = PalitraManager::Instance();
    // An assigned renderer takes precedence; the one on this entity is looked up when none is set.
    engine::Renderer* renderer = _render ? _render.Get() : GetComponent<engine::Renderer>();
    if (!palette || !renderer) return;
    renderer->SetSharedMaterials(palette->GetMaterials(_key));
}

void ColoringImg::Reflect(engine::Fields& f) { f("_key", _key)("_img", _img); }

void ColoringImg::Start() {
    PalitraManager* palette = PalitraManager::Instance();
    if (!palette || !_img) return;
    _img->sprite = palette->GetSprite(_key);
}

void ColoringTMP::Reflect(engine::Fields& f) { f("_key", _key)("_tmp", _tmp); }

void ColoringTMP::Start() {
    PalitraManager* palette = PalitraManager::Instance();
    if (!palette || !_tmp) return;
    auto material = palette->GetMaterialTMP(_key);
    // A null material skips this check and goes on to the end, where the text is given an empty
    // material list rather than keeping its own.
    if (material && !IsTextMaterial(*material)) {
        // It would draw every glyph as a solid block: the text keeps its own look.
        engine::Log::Error(GetEntity().Path() + ": ColoringTMP \"" + _key + "\": \"" + material->Name() +
                           "\" is not a text material; the text keeps its own");
        return;
    }
    _tmp->SetSharedMaterials(material ? std::vector<std::shared_ptr<engine::Material>>{material}
                                      : std::vector<std::shared_ptr<engine::Material>>{});
}

void ColoringTMPColorFont::Reflect(engine::Fields& f) { f("_key", _key)("_tmp", _tmp); }

void ColoringTMPColorFont::Start() {
    PalitraManager* palette = PalitraManager::Instance();
    if (!palette || !_tmp) return;
    _tmp->color = palette->GetColorFont(_key);
}

void ColoringShader::Reflect(engine::Fields& f) {
    f("_key", _key)("_shaderNameColor", _shaderNameColor)("_material", _material);
}

void ColoringShader::Start() {
    PalitraManager* palette = PalitraManager::Instance();
    if (!palette || !_material) return;
    // The colour goes into the material object itself, so whatever else shares that material
    // changes with it.
    _material->SetColor(_shaderNameColor, palette->GetColor(_key));
}

void ColoringEnv::Reflect(engine::Fields& f) { f("_key", _key); }

void ColoringEnv::Start() {
    PalitraManager* palette = PalitraManager::Instance();
    if (!palette) return;
    auto decoration = palette->GetEnvirovment(_key);
    if (!decoration) return;
    engine::Entity* e = engine::Instantiate(*decoration, &GetEntity());
    if (!e) return;
    // At this position, with the template's own rotation in the world (not the holder's).
    engine::Quat own = e->GetTransform().LocalRotation();
    // The local rotation is read before this call, because placing the child in world space
    // rewrites it under a turned holder. With the holder turned 90 degrees and the template at 0,
    // the decoration stands at 0 in the world.
    e->GetTransform().SetPositionAndRotation(GetTransform().Position(), own);
}

}  // namespace game

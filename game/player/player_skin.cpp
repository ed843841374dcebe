/*
 * Puts a skin's materials and styles on a body figure. SkinParts does the work: it collects the
 * renderers once, then hides all shoes and hairs and shows the chosen ones. PlayerSkin drives it
 * from the store selection in Saves, and PlayerGiftSkin uses the same parts to show a skin either
 * in its own materials or in gift materials. The parts have to be filled before anything is worn,
 * which both components do in Start.
 */
#include "game/player/player_skin.h"

#include <charconv>

#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/render/body_mesh.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/core/saves/saves.h"

namespace game {

ENGINE_REGISTER_COMPONENT(PlayerSkin);
ENGINE_REGISTER_COMPONENT(PlayerGiftSkin);

std::optional<int> SkinIndexFor(const std::string& selectedStoreItem) {
    const std::string name = selectedStoreItem.empty() ? "Default" : selectedStoreItem;
    if (name == "Default") return 0;
    int index = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), index);
    // The whole text must be a number: "12" gives 12, while "3a" stops early and an overflowing
    // number sets ec, so both give nothing. "-1" does parse, and Apply turns it down.
    if (ec != std::errc() || end != name.data() + name.size()) return std::nullopt;
    return index;
}

void SkinParts::FillFromFigure(const engine::Component& owner) {
    if (auto* f = owner.GetComponentInChildren<engine::BodyFigure>(true)) FillFrom(*f);
}

void SkinParts::FillFrom(engine::BodyFigure& f) {
    figure = &f;
    // Authored parts win; only empty ones are taken from the figure. The loops add styles in
    // order, so slot k holds style k and the config's numbers can index the lists.
    if (!_skinBody) _skinBody = f.Body();
    if (_skinShoes.empty())
        for (int k = 0; k < engine::ShoeStyleCount; ++k) _skinShoes.emplace_back(f.ShoesRenderer(k));
    if (_hairs.empty())
        for (int k = 0; k < engine::HairStyleCount; ++k) _hairs.emplace_back(f.HairEntity(k));
}

void SkinParts::Wear(const PlayerConfig& c) const {
    if (auto* body = _skinBody.Get(); body && c.Skin()) body->SetSharedMaterial(c.Skin());
    Dress(c, c.Top(), c.Bottom(), c.Accent());
    // Must come before the two Show calls, which only switch parts on; otherwise the last skin's
    // shoes and hair would stay visible.
    HideAll();
    if (c.NumberShoes() != -1) ShowShoe(c.NumberShoes(), c.Shoes());
    ShowHair(c.NumberHair(), c.Hair());
}

void WearSkin(engine::BodyFigure& figure, const PlayerConfig& c) {
    // The parts can be dropped afterwards, since the changes are made on the figure's own
    // renderers and entities.
    SkinParts parts;
    parts.FillFrom(figure);
    parts.Wear(c);
}

void SkinParts::HideAll() const {
    for (auto& shoe : _skinShoes)
        if (shoe) shoe->GetEntity().SetActive(false);
    for (auto& hair : _hairs)
        if (hair) hair->SetActive(false);
}

void SkinParts::ShowShoe(int index, const std::shared_ptr<engine::Material>& material) const {
    // An index out of range, -1 included, shows nothing, so after HideAll the figure is barefoot.
    if (index < 0 || index >= static_cast<int>(_skinShoes.size())) return;
    if (auto* shoe = _skinShoes[static_cast<std::size_t>(index)].Get()) {
        shoe->GetEntity().SetActive(true);
        if (material) shoe->SetSharedMaterial(material);
    }
}

void SkinParts::ShowHair(int index, const std::shared_ptr<engine::Material>& material) const {
    if (index < 0 || index >= static_cast<int>(_hairs.size())) return;
    if (auto* hair = _hairs[static_cast<std::size_t>(index)].Get()) {
        hair->SetActive(true);
        if (material)
            if (auto* r = hair->GetComponent<engine::Renderer>()) r->SetSharedMaterial(material);
    }
}

void SkinParts::Dress(const PlayerConfig& c, const std::shared_ptr<engine::Material>& top,
                      const std::shared_ptr<engine::Material>& bottom,
                      const std::shared_ptr<engine::Material>& accent) const {
    engine::BodyFigure* f = figure.Get();
    // Without a figure the outfit is skipped, while authored body, shoes and hair can still be
    // dressed.
    if (!f) return;
    f->SetAccentMaterial(accent);
    f->SetTop(c.NumberTop());
    f->SetBottom(c.NumberBottom());
    if (auto* r = f->TopRenderer(); r && top) r->SetSharedMaterial(top);
    if (auto* r = f->BottomRenderer(); r && bottom) r->SetSharedMaterial(bottom);
}

void PlayerSkin::Reflect(engine::Fields& f) {
    f("_playerConfig", _playerConfig)("_skinBody", _parts._skinBody)("_skinShoes", _parts._skinShoes)(
        "_hairs", _parts._hairs);
}

void PlayerSkin::Start() {
    _parts.FillFromFigure(*this);
    Listen(Saves::SelectedStoreItem().OnChanged, &PlayerSkin::OnSelectedStoreItem);
    // The event reports later changes only, so the selection already stored is applied by hand.
    OnSelectedStoreItem(Saves::SelectedStoreItem().Value());
}

void PlayerSkin::OnSelectedStoreItem(const std::string& value) {
    std::optional<int> index = SkinIndexFor(value);
    // Text that is no number and a number without a skin both end up at skin 0. If that is absent
    // too, the figure stays as it is.
    if (!index || !Apply(*index)) {
        engine::Log::Warning("PlayerSkin: no skin for store item \"" + value + "\", wearing the default");
        Apply(0);
    }
}

bool PlayerSkin::Apply(int index) {
    // An empty slot counts as no skin. The test precedes any change, so a failed call keeps the
    // skin worn and _selected in step.
    if (index < 0 || index >= static_cast<int>(_playerConfig.size()) || !_playerConfig[static_cast<std::size_t>(index)])
        return false;
    _parts.Wear(*_playerConfig[static_cast<std::size_t>(index)]);
    _selected = index;
    return true;
}

const PlayerConfig* PlayerSkin::SelectedConfig() const {
    // The pointer belongs to _playerConfig, so callers must not delete it.
    if (_selected < 0 || _selected >= static_cast<int>(_playerConfig.size())) return nullptr;
    return _playerConfig[static_cast<std::size_t>(_selected)].get();
}

void PlayerGiftSkin::Reflect(engine::Fields& f) {
    f("_skinBody", _parts._skinBody)("_skinShoes", _parts._skinShoes)("_hairs", _parts._hairs)("_isShoes", _isShoes)(
        "_isHairs", _isHairs);
}

void PlayerGiftSkin::SelectedGift(const PlayerConfig& c, bool isMaterial) {
    _parts.HideAll();
    // In gift mode the null material shows the hairstyle without recolouring it; the gift material
    // follows below if there is one and _isHairs is set.
    _parts.ShowHair(c.NumberHair(), isMaterial ? c.Hair() : nullptr);
    // With _isShoes off the shoes stay hidden by HideAll.
    if (c.NumberShoes() >= 0 && _isShoes) _parts.ShowShoe(c.NumberShoes(), isMaterial ? c.Shoes() : nullptr);
    engine::SkinnedMeshRenderer* body = _parts._skinBody.Get();
    if (isMaterial) {
        _parts.Dress(c, c.Top(), c.Bottom(), c.Accent());
        if (body && c.Skin()) body->SetSharedMaterial(c.Skin());
        return;
    }
    // Shown as a gift: the shape of the outfit, all in the gift material.
    _parts.Dress(c, c.SkinGift(), c.SkinGift(), c.SkinGift());
    if (c.HairGift() && _isHairs) _parts.ShowHair(c.NumberHair(), c.HairGift());
    if (body && c.SkinGift()) body->SetSharedMaterial(c.SkinGift());
}

// Call this after SelectedGift, which swaps the materials the value is written to. Hidden hairs
// get it too; shoes do not.
void PlayerGiftSkin::SetBlendMaterial(float valueBlend) {
    if (auto* body = _parts._skinBody.Get())
        if (auto m = body->GetMaterial()) m->SetFloat("_Blend", valueBlend);
    if (auto* f = _parts.figure.Get())
        for (engine::SkinnedMeshRenderer* clothes : {f->TopRenderer(), f->BottomRenderer()})
            if (clothes)
                if (auto m = clothes->GetMaterial()) m->SetFloat("_Blend", valueBlend);
    for (auto& hair : _parts._hairs)
        if (hair)
            if (auto* r = hair->GetComponent<engine::Renderer>())
                if (auto m = r->GetMaterial()) m->SetFloat("_Blend", valueBlend);
}

}  // namespace game

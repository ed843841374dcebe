/*
 * Maps a canvas laid out in reference units onto the current screen. ScaleFactor derives pixels
 * per unit from the screen size, and UpdateRoot uses it to size, centre and scale the root
 * rectangle. Enabling the canvas adds it to the UiSystem and disabling removes it.
 */
#include "engine/ui/canvas.h"

#include <cmath>

#include "engine/content/registry.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Canvas);

void Canvas::Reflect(Fields& f) {
    f("renderMode", renderMode)("sortingOrder", sortingOrder)("referenceResolution", referenceResolution)(
        "matchWidthOrHeight", matchWidthOrHeight);
    // ScaleFactor divides by both sides and takes a logarithm, so a non-positive size is reported
    // and replaced by the default.
    if (f.Reading() && (referenceResolution.x <= 0 || referenceResolution.y <= 0)) {
        f.Context()->ErrorAt(f.Context()->JsonPath() + "/referenceResolution", "must be positive");
        referenceResolution = {ReferenceWidth, ReferenceHeight};
    }
}

float Canvas::ScaleFactor() const {
    World* w = World::Current();
    float sw = w ? float(w->ScreenWidth()) : 540.0f, sh = w ? float(w->ScreenHeight()) : 960.0f;
    // Blending logarithms gives a geometric mean: a 621x2208 screen against 1242x2208 gives -1 and
    // 0, and a match of 0.5 yields 2^-0.5, about 0.71.
    float lw = std::log2(sw / referenceResolution.x), lh = std::log2(sh / referenceResolution.y);
    float m = Math::Clamp01(matchWidthOrHeight);
    return std::exp2(lw + (lh - lw) * m);
}

int Canvas::DrawOrder() const {
    return renderMode == RenderMode::ScreenSpaceCamera ? sortingOrder - 1000000 : sortingOrder;
}

void Canvas::UpdateRoot() {
    World* w = World::Current();
    if (!w) return;
    float s = ScaleFactor();
    auto& rt = RequireRectTransform(*this);
    rt.SetAnchorMin({0.5f, 0.5f});
    rt.SetAnchorMax({0.5f, 0.5f});
    rt.SetPivot({0.5f, 0.5f});
    rt.SetAnchoredPosition({0, 0});
    // Dividing by s cancels the local scale set below, so the scaled rectangle covers the screen
    // exactly.
    rt.SetSizeDelta({w->ScreenWidth() / s, w->ScreenHeight() / s});
    Transform& t = GetTransform();
    Vec3 centre{w->ScreenWidth() * 0.5f, w->ScreenHeight() * 0.5f, 0};
    if (t.Position() != centre) t.SetPosition(centre);
    if (t.LocalScale() != Vec3{s, s, 1}) t.SetLocalScale({s, s, 1});
    if (t.LocalRotation() != Quat{1, 0, 0, 0}) t.SetLocalRotation({1, 0, 0, 0});
}

void Canvas::Awake() { RequireRectTransform(*this); }

void Canvas::OnEnable() {
    if (auto* ui = World::Get().GetSystem<UiSystem>()) ui->AddCanvas(this);
}

void Canvas::OnDisable() {
    if (World* w = World::Current())
        if (auto* ui = w->GetSystem<UiSystem>()) ui->RemoveCanvas(this);
}

}  // namespace engine

#pragma once
// Base of what an interface element draws (images, texts): a colour, whether it catches the
// pointer, and the tint its button applies.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/ui_mesh.h"

namespace engine {

class RectTransform;

class Graphic : public Component {
public:
    void Reflect(Fields& f) override;  // "color", "raycastTarget"

    Color color{1, 1, 1, 1};
    bool raycastTarget = true;
    // Set by a Selectable acting on this graphic (pressed / disabled look); multiplies `color`.
    Color tint{1, 1, 1, 1};

    RectTransform& GetRectTransform();
    Color DrawColor(float groupAlpha) const;
    // Emits the element's triangles in its local space.
    virtual void Populate(UiMesh& mesh, const UiDrawContext& ctx) = 0;

protected:
    void Awake() override;

private:
    Ref<RectTransform> rect_;
};

}  // namespace engine

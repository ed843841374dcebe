#pragma once
// The row of dots under the store's pages: one per catalogue page, the current one lit.
#include <memory>
#include <vector>

#include "engine/content/template.h"
#include "engine/core/component.h"

namespace engine {
class RectTransform;
}

namespace game {

class StoreController;
class StoreScrollSnap;

class PagePointer : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;  // "_on"
    bool IsActive() const;
    void Enable();
    void Disable();

private:
    engine::Ref<engine::Entity> _on;
};

class DynamicPagesCounter : public engine::Component {
public:
    // "_storeScrollSnap", "_storeController", "_onePageBackgroundPanelSize", "_pagePointerTemplate",
    // "_background", "_parent"
    void Reflect(engine::Fields& f) override;
    const std::vector<engine::Ref<PagePointer>>& PagePointers() const { return _pagePointers; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnChangeIndex(int index);

    engine::Ref<StoreScrollSnap> _storeScrollSnap;
    engine::Ref<StoreController> _storeController;
    float _onePageBackgroundPanelSize = 100;
    std::shared_ptr<const engine::Template> _pagePointerTemplate;
    engine::Ref<engine::RectTransform> _background;
    engine::Ref<engine::Entity> _parent;
    std::vector<engine::Ref<PagePointer>> _pagePointers;
};

}  // namespace game

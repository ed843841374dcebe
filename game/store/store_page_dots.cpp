/*
 * Builds a row of page dots each time the component is enabled and destroys it when disabled, so
 * the row follows the catalogue the controller holds at that moment. In between, the scroller's
 * index event moves the light from dot to dot.
 */
#include "game/store/store_page_dots.h"

#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "game/store/store_controller.h"
#include "game/store/store_scroll_snap.h"

namespace game {

ENGINE_REGISTER_COMPONENT(PagePointer);
ENGINE_REGISTER_COMPONENT(DynamicPagesCounter);

void PagePointer::Reflect(engine::Fields& f) { f("_on", _on); }

// Tells whether the lit part itself is switched on, whatever the state of its parents; false
// without one.
bool PagePointer::IsActive() const { return _on && _on->ActiveSelf(); }

void PagePointer::Enable() {
    if (auto* on = _on.Get()) on->SetActive(true);
}

void PagePointer::Disable() {
    if (auto* on = _on.Get()) on->SetActive(false);
}

void DynamicPagesCounter::Reflect(engine::Fields& f) {
    f("_storeScrollSnap", _storeScrollSnap)("_storeController", _storeController)(
        "_onePageBackgroundPanelSize", _onePageBackgroundPanelSize)("_pagePointerTemplate", _pagePointerTemplate)(
        "_background", _background)("_parent", _parent);
}

void DynamicPagesCounter::OnEnable() {
    StoreController* store = _storeController.Get();
    const auto& settings = store ? store->GetStorePageSettings() : nullptr;
    const int pages = settings ? static_cast<int>(settings->StorePages().size()) : 0;
    // The panel grows with the page count and keeps its height: at 100 per page, three pages make
    // it 300 wide.
    if (auto* background = _background.Get())
        background->SetSizeDelta({_onePageBackgroundPanelSize * static_cast<float>(pages), background->SizeDelta().y});
    // Without an authored parent the dots hang under this component's own entity.
    engine::Entity* parent = _parent ? _parent.Get() : &GetEntity();
    _pagePointers.clear();
    for (int i = 0; i < pages && _pagePointerTemplate; ++i) {
        engine::Entity* dot = engine::Instantiate(*_pagePointerTemplate, parent);
        if (auto* pointer = dot ? dot->GetComponent<PagePointer>() : nullptr) {
            _pagePointers.emplace_back(pointer);
            // The first dot is lit until the scroller announces an index.
            if (i == 0) pointer->Enable();
            else pointer->Disable();
        }
    }
    // Comes after the dots are built, so the handler has a full row to work on.
    if (StoreScrollSnap* snap = _storeScrollSnap.Get()) Listen(snap->OnChangeIndex, &DynamicPagesCounter::OnChangeIndex);
}

void DynamicPagesCounter::OnChangeIndex(int index) {
    // Lit dots go out before the range check, so an index outside the row leaves it dark.
    for (auto& dot : _pagePointers)
        if (dot && dot->IsActive()) dot->Disable();
    if (index >= 0 && index < static_cast<int>(_pagePointers.size()) && _pagePointers[static_cast<std::size_t>(index)])
        _pagePointers[static_cast<std::size_t>(index)]->Enable();
}

void DynamicPagesCounter::OnDisable() {
    // A dot may already have been destroyed elsewhere, hence the check on each reference.
    for (auto& dot : _pagePointers)
        if (dot) engine::Destroy(&dot->GetEntity());
    _pagePointers.clear();
}

}  // namespace game

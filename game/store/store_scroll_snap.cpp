/*
 * Keeps a horizontal row of pages resting on whole cells. A button press or the end of a drag
 * chooses an index, which is announced at once, and LateUpdate then glides the content to it. Init
 * has to run after the pages are in the content, because it counts them and sizes the content to
 * fit. The canvas group takes no raycasts during a glide, and every path that ends one must turn
 * them on again.
 */
#include "game/store/store_scroll_snap.h"

#include <cmath>

#include "engine/content/handlers.h"
#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/time.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "game/store/store_events.h"

namespace game {

ENGINE_REGISTER_COMPONENT(StoreScrollSnap);
ENGINE_REGISTER_HANDLERS(StoreScrollSnap, {"SnapToNext", &StoreScrollSnap::SnapToNext},
                         {"SnapToPrev", &StoreScrollSnap::SnapToPrev});

void StoreScrollSnap::Reflect(engine::Fields& f) {
    f("_startingIndex", _startingIndex)("_wrapAround", _wrapAround)("_lerpTimeMilliSeconds", _lerpTimeMilliSeconds)(
        "_triggerPercent", _triggerPercent)("_triggerAcceleration", _triggerAcceleration)(
        "_leftNavigationButton", _leftNavigationButton)("_rightNavigationButton", _rightNavigationButton);
}

void StoreScrollSnap::Init() {
    _actualIndex = _cellIndex = _startingIndex;
    _isLerping = false;
    _indexChangeTriggered = false;
    _scrollRect = GetEntity().GetComponent<engine::ScrollRect>();
    _canvasGroup = GetEntity().GetComponent<engine::CanvasGroup>();
    if (auto* group = _canvasGroup.Get()) group->blocksRaycasts = true;
    _content = _scrollRect ? _scrollRect->content : nullptr;
    engine::RectTransform* content = _content.Get();
    if (!content) return;
    auto* grid = content->GetEntity().GetComponent<engine::GridLayoutGroup>();
    // Read before the content is resized below: without a grid the cell is the content's own size,
    // which that resize changes.
    _cellSize = grid ? grid->cellSize : content->GetRect().Size();
    PlaceContentX(-_cellSize.x * static_cast<float>(_cellIndex));
    // The pages: the content's children that take part in its layout.
    _pageCount = 0;
    engine::Transform& pages = content->GetTransform();
    for (std::size_t i = 0; i < pages.ChildCount(); ++i) {
        engine::Entity& page = pages.GetChild(i).GetEntity();
        // Pages already marked for destruction can still be children here, and counting them would
        // leave room for pages that are going away.
        if (page.IsDestroyRequested() || !page.ActiveSelf() || !page.GetComponent<engine::RectTransform>()) continue;
        if (auto* element = page.GetComponent<engine::LayoutElement>(); element && element->ignoreLayout) continue;
        ++_pageCount;
    }
    // Four pages of 300 make the content 1200 wide.
    content->SetSizeDelta({_cellSize.x * static_cast<float>(_pageCount), content->SizeDelta().y});
    // Also announces the starting page to listeners. A starting index beyond the pages announces
    // nothing.
    if (_startingIndex < _pageCount) MoveToIndex(_startingIndex);
}

// The last index that still fills the view: five pages of 300 in a view 900 wide give 5 - 3 = 2.
// The result can be zero or less when the view holds more cells than there are pages.
int StoreScrollSnap::MaxIndex() const {
    if (_cellSize.x <= 0) return 0;
    return _pageCount - static_cast<int>(std::floor(ViewWidth() / _cellSize.x));
}

// Jumps without a glide. An index out of range keeps the current page, which is still announced
// and put back in place.
void StoreScrollSnap::MoveToIndex(int index) {
    if (index >= 0 && index <= MaxIndex()) {
        // Both indices start equal in Init and shift by the same difference here and in
        // SnapToIndex, so they stay in step.
        _actualIndex += index - _cellIndex;
        _cellIndex = index;
    } else {
        index = _cellIndex;
    }
    Announce(index);
    // LateUpdate will no longer finish the glide, so the raycasts it would have restored are
    // restored here.
    if (_isLerping) {
        _isLerping = false;
        if (auto* group = _canvasGroup.Get()) group->blocksRaycasts = true;
    }
    PlaceContentX(-_cellSize.x * static_cast<float>(_cellIndex));
}

void StoreScrollSnap::SnapToIndex(int index) {
    const int max = MaxIndex();
    // With a last index of 3, wrapping turns 4 into 0 and -1 into (-1 + 4) % 4 = 3; adding max + 1
    // is needed because % keeps the sign in C++. Without wrapping they become 3 and 0.
    if (max <= 0 || !_wrapAround) index = std::clamp(index, 0, std::max(max, 0));
    else index = ((index % (max + 1)) + max + 1) % (max + 1);  // round from the last page to the first
    _actualIndex += index - _cellIndex;
    _cellIndex = index;
    Announce(index);
    StartGlide();
}

void StoreScrollSnap::SnapToNext() {
    // A button press counts as the start of a drag for listeners, who hear of it before the index
    // changes.
    OnStartDrag.Raise();
    SnapToIndex(_cellIndex + 1);
}

void StoreScrollSnap::SnapToPrev() {
    OnStartDrag.Raise();
    SnapToIndex(_cellIndex - 1);
}

void StoreScrollSnap::Announce(int index) {
    if (auto* left = _leftNavigationButton.Get()) left->SetActive(_actualIndex > 0);
    if (auto* right = _rightNavigationButton.Get()) right->SetActive(_actualIndex < _pageCount - 1);
    OnChangeIndex.Raise(index);
    StoreEvents::OnChangePageIndex.Raise();
}

void StoreScrollSnap::StartGlide() {
    // Starts from where the content is now, so a page let go halfway moves on from there without a
    // jump.
    _releasedPosition = {ContentX(), 0};
    targetPosition = {-_cellSize.x * static_cast<float>(_cellIndex), 0};
    _lerpStartedAt = engine::Time::RealtimeSinceStartup();
    if (auto* group = _canvasGroup.Get()) group->blocksRaycasts = false;
    _isLerping = true;
}

void StoreScrollSnap::LateUpdate() {
    if (!_isLerping) return;
    const float elapsedMs = (engine::Time::RealtimeSinceStartup() - _lerpStartedAt) * 1000.0f;
    // Halfway through the time the content is halfway there: from 0 to -300 it stands at -150. A
    // duration of zero or less gives 1 at once and avoids the division.
    const float t = _lerpTimeMilliSeconds > 0 ? engine::Math::Clamp01(elapsedMs / _lerpTimeMilliSeconds) : 1.0f;
    const float x = _releasedPosition.x + (targetPosition.x - _releasedPosition.x) * t;
    PlaceContentX(x);
    if (std::fabs(x - targetPosition.x) < 0.001f) {
        _isLerping = false;
        if (auto* group = _canvasGroup.Get()) group->blocksRaycasts = true;
    }
}

void StoreScrollSnap::OnBeginDrag(engine::PointerEventData&) { OnStartDrag.Raise(); }

void StoreScrollSnap::OnDrag(engine::PointerEventData& e) {
    const float dt = engine::Time::UnscaledDeltaTime();
    // Speed in canvas units per millisecond: 20 units in a frame of 0.016 s make 1.25. A frame
    // time of zero gives infinity or NaN, which the next line rejects.
    const float speed = std::fabs(e.delta.x * UnitsPerPixel() / (dt * 1000.0f));
    if (std::isfinite(speed) && speed > _triggerAcceleration) _indexChangeTriggered = true;
}

void StoreScrollSnap::OnEndDrag(engine::PointerEventData& e) {
    if (_cellSize.x <= 0) return;
    // Distance from the current page's resting place, in pages: with cells of 300 and index 1,
    // content at -450 gives 0.5.
    const float ratio = std::fabs((ContentX() + _cellSize.x * static_cast<float>(_cellIndex)) / _cellSize.x);
    const bool flick = _indexChangeTriggered;
    // Cleared before either outcome, so a flick does not carry over into the next drag.
    _indexChangeTriggered = false;
    if (!flick && ratio * 100 <= _triggerPercent) {
        SnapToIndex(_cellIndex);  // back to the page it left
        return;
    }
    // With a trigger of 30 percent, 1.2 pages move one page and 1.5 move two. A flick of 0.05
    // still moves one. SnapToIndex clamps or wraps whatever index comes out.
    int amount = static_cast<int>(std::floor(ratio));
    if (amount == 0) amount = 1;
    else if ((ratio - static_cast<float>(amount)) * 100 > _triggerPercent) ++amount;
    // Dragged to the left (the finger moved left): the next pages.
    const int direction = e.pressPosition.x - e.position.x > 0 ? 1 : -1;
    SnapToIndex(_cellIndex + direction * amount);
}

float StoreScrollSnap::ContentX() const { return _content ? _content->AnchoredPosition().x : 0; }

void StoreScrollSnap::PlaceContentX(float x) const {
    if (auto* content = _content.Get()) content->SetAnchoredPosition({x, content->AnchoredPosition().y});
}

// Falls back to this entity's own rectangle when the scroller has no viewport.
float StoreScrollSnap::ViewWidth() const {
    engine::ScrollRect* scroll = _scrollRect.Get();
    engine::RectTransform* view = scroll && scroll->viewport ? scroll->viewport.Get() : GetEntity().GetComponent<engine::RectTransform>();
    return view ? view->GetRect().width : 0;
}

float StoreScrollSnap::UnitsPerPixel() const {
    auto* rect = GetEntity().GetComponent<engine::RectTransform>();
    if (!rect) return 1;
    // The matrix's first column is the local x axis in world space, so its length is the
    // horizontal scale; a scale of 2 makes a pixel half a unit.
    const float scale = glm::length(engine::Vec2(rect->GetTransform().LocalToWorld()[0]));
    return scale > 0 ? 1.0f / scale : 1;
}

}  // namespace game

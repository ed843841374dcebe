#pragma once
// The store's page scroller: on the scroll view (beside its ScrollRect and CanvasGroup), it snaps the
// content to whole pages. A slow drag changes page once it passes `_triggerPercent` of a page, a
// flick (faster than `_triggerAcceleration` canvas units per millisecond) always does; a long drag
// moves several pages. The content then glides there over `_lerpTimeMilliSeconds` of real time,
// during which the view takes no touches. The arrows page one at a time and hide at the ends.
//
//   snap.Init();                       // the store controller, once the pages exist
//   Listen(snap.OnChangeIndex, &StoreController::UpdatePageIndex);
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/ui/event_system.h"

namespace engine {
class CanvasGroup;
class RectTransform;
class ScrollRect;
}  // namespace engine

namespace game {

class StoreScrollSnap : public engine::Component,
                        public engine::IBeginDragHandler,
                        public engine::IDragHandler,
                        public engine::IEndDragHandler {
public:
    // "_startingIndex", "_wrapAround", "_lerpTimeMilliSeconds", "_triggerPercent", "_triggerAcceleration",
    // "_leftNavigationButton", "_rightNavigationButton"
    void Reflect(engine::Fields& f) override;

    void Init();
    void SnapToNext();
    void SnapToPrev();
    void SnapToIndex(int index);
    void MoveToIndex(int index);

    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;

    int CurrentIndex() const { return _actualIndex; }
    int CellIndex() const { return _cellIndex; }
    int PageCount() const { return _pageCount; }
    // The last index the content can be aligned to: the pages that do not fit in the view.
    int MaxIndex() const;
    bool IsLerping() const { return _isLerping; }
    float TriggerPercent() const { return _triggerPercent; }
    void SetTriggerPercent(float percent) { _triggerPercent = percent; }

    engine::Event<int> OnChangeIndex;
    engine::Event<> OnStartDrag;

protected:
    void LateUpdate() override;  // the glide

private:
    void Announce(int index);
    void StartGlide();
    float ContentX() const;
    void PlaceContentX(float x) const;
    float ViewWidth() const;
    // Canvas units per screen pixel of the view.
    float UnitsPerPixel() const;

    int _startingIndex = 0;
    bool _wrapAround = false;
    float _lerpTimeMilliSeconds = 200;
    float _triggerPercent = 5;
    float _triggerAcceleration = 1;
    engine::Ref<engine::Entity> _leftNavigationButton, _rightNavigationButton;

    int _actualIndex = 0, _cellIndex = 0, _pageCount = 0;
    engine::Ref<engine::ScrollRect> _scrollRect;
    engine::Ref<engine::CanvasGroup> _canvasGroup;
    engine::Ref<engine::RectTransform> _content;
    engine::Vec2 _cellSize{0, 0};
    bool _indexChangeTriggered = false;
    bool _isLerping = false;
    float _lerpStartedAt = 0;  // real seconds
    engine::Vec2 _releasedPosition{0, 0};
    engine::Vec2 targetPosition{0, 0};
};

}  // namespace game

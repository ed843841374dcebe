/*
 * Keeps one shared, ordered list of borrowed draw-list pointers between submission and clearing.
 */
#include "engine/render/overlay.h"

#include <algorithm>

namespace engine::Overlay {
namespace {
std::vector<const OverlayDrawList*>& Lists() {
    static std::vector<const OverlayDrawList*> lists;
    return lists;
}
}  // namespace

void Submit(const OverlayDrawList* list) {
    auto& l = Lists();
    // Inserts behind equals: order 5 into 0, 5, 10 goes third, keeping submission order.
    auto at = std::upper_bound(l.begin(), l.end(), list, [](const OverlayDrawList* a, const OverlayDrawList* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    l.insert(at, list);
}
const std::vector<const OverlayDrawList*>& Submitted() { return Lists(); }
void ClearSubmitted() { Lists().clear(); }
}  // namespace engine::Overlay

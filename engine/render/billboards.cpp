/*
 * Gathers the quads of all submitters in one shared list, each batch holding its material and its
 * slice of that list.
 */
#include "engine/render/billboards.h"

namespace engine::Billboards {

namespace {
struct State {
    std::vector<Batch> batches;
    std::vector<Billboard> items;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

void Submit(std::shared_ptr<const Material> material, const Billboard* items, std::size_t count) {
    if (!items || count == 0) return;
    auto& s = S();
    // `first` is the item count before the append, so the batch must be recorded before the
    // insert.
    s.batches.push_back({std::move(material), s.items.size(), count});
    s.items.insert(s.items.end(), items, items + count);
}

const std::vector<Batch>& Batches() { return S().batches; }
const std::vector<Billboard>& Items() { return S().items; }

void Clear() {
    S().batches.clear();
    S().items.clear();
}

}  // namespace engine::Billboards

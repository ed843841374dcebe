/*
 * Binds a segment's authored values and looks them up from a template without instantiating it.
 * The outcome is cached per template, including the finding that a root has no SegmentLevel.
 */
#include "game/level/segment_level.h"

#include <optional>
#include <unordered_map>

#include "engine/content/registry.h"
#include "engine/content/template.h"

namespace game {

ENGINE_REGISTER_COMPONENT(SegmentLevel);

void SegmentInfo::Reflect(engine::Fields& f) {
    f("_segmentType", _segmentType)("_lenghtSegment", _lenghtSegment)("_assHealthSegment", _assHealthSegment)(
        "_startEntrance", _startEntrance)("_endEntrance", _endEntrance);
}

namespace {

struct CachedInfo {
    std::weak_ptr<const engine::Template> segment;
    std::optional<SegmentInfo> info;
};

}  // namespace

const SegmentInfo* SegmentLevel::Of(const std::shared_ptr<const engine::Template>& segment) {
    if (!segment) return nullptr;
    static std::unordered_map<const engine::Template*, CachedInfo> cache;
    CachedInfo& entry = cache[segment.get()];
    // The key is a raw address, which a new template can reuse once the old one is freed. The weak
    // pointer exposes that case without keeping templates alive.
    if (entry.segment.lock() != segment) {
        entry.segment = segment;
        // If the callback does not run, the entry has to stay empty so that the result is null.
        entry.info.reset();
        engine::ReadRootComponent<SegmentLevel>(*segment, [&entry](const SegmentLevel& s) { entry.info = s.Info(); });
    }
    return entry.info ? &*entry.info : nullptr;
}

}  // namespace game

#include "game/level/segment_level.h"

#include <optional>
#include <unordered_map>

#include "engine/content/assets.h"
#include "engine/content/fields.h"
#include "engine/content/registry.h"
#include "engine/content/template.h"

namespace game {

ENGINE_REGISTER_COMPONENT(SegmentLevel);

void SegmentInfo::Reflect(engine::Fields& f) {
    f("_segmentType", _segmentType)("_lenghtSegment", _lenghtSegment)("_assHealthSegment", _assHealthSegment)(
        "_startEntrance", _startEntrance)("_endEntrance", _endEntrance);
}

namespace {

// Applies every SegmentLevel entry of a node, the nested template's first, as building would.
bool ReadNode(const engine::Json& node, SegmentInfo& info, engine::ReadContext& ctx, int depth) {
    bool found = false;
    if (auto nested = node.find("template"); nested != node.end() && nested->is_string() && depth < 16) {
        if (auto t = engine::Assets::LoadTemplate(nested->get<std::string>()))
            found = ReadNode(t->Root(), info, ctx, depth + 1);
    }
    auto components = node.find("components");
    if (components == node.end() || !components->is_array()) return found;
    for (const engine::Json& c : *components) {
        auto type = c.find("type");
        if (type == c.end() || *type != "SegmentLevel") continue;
        engine::Fields f(ctx, c);
        info.Reflect(f);
        found = true;
    }
    return found;
}

struct CachedInfo {
    std::weak_ptr<const engine::Template> segment;
    std::optional<SegmentInfo> info;
};

}  // namespace

const SegmentInfo* SegmentLevel::Of(const std::shared_ptr<const engine::Template>& segment) {
    if (!segment) return nullptr;
    static std::unordered_map<const engine::Template*, CachedInfo> cache;
    CachedInfo& entry = cache[segment.get()];
    if (entry.segment.lock() != segment) {
        entry.segment = segment;
        entry.info.reset();
        SegmentInfo info;
        engine::ReadContext ctx(segment->Path());
        if (ReadNode(segment->Root(), info, ctx, 0) && !ctx.Failed()) entry.info = info;
    }
    return entry.info ? &*entry.info : nullptr;
}

}  // namespace game

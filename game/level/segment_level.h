#pragma once
// The authored description of a track segment, on the root of every segment template.
#include <memory>

#include "engine/core/component.h"
#include "game/core/enums.h"

namespace engine {
class Fields;
class Template;
}  // namespace engine

namespace game {

// The five values the track builder reads; the same keys as the component in content.
struct SegmentInfo {
    SegmentType _segmentType = SegmentType::Start;
    int _lenghtSegment = 0;     // in floor steps
    int _assHealthSegment = 0;  // signed sum of the growth its edibles give
    SegmentEntrance _startEntrance = SegmentEntrance::None;
    SegmentEntrance _endEntrance = SegmentEntrance::None;

    void Reflect(engine::Fields& f);
};

// Fillers follow every obstacle; they are not counted as obstacle kinds.
inline bool IsFiller(SegmentType kind) { return kind == SegmentType::Eats || kind == SegmentType::VerticalWall; }

class SegmentLevel : public engine::Component {
public:
    void Reflect(engine::Fields& f) override { _info.Reflect(f); }

    const SegmentInfo& Info() const { return _info; }
    SegmentType Kind() const { return _info._segmentType; }
    int Length() const { return _info._lenghtSegment; }
    int Food() const { return _info._assHealthSegment; }
    SegmentEntrance StartEntrance() const { return _info._startEntrance; }
    SegmentEntrance EndEntrance() const { return _info._endEntrance; }

    // The SegmentLevel values authored on a template's root (nested templates followed), read from
    // the content without building the template; cached per template. Null when the root has none.
    static const SegmentInfo* Of(const std::shared_ptr<const engine::Template>& segment);

private:
    SegmentInfo _info;
};

}  // namespace game

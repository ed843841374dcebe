#pragma once
// The segment catalogue the track builder draws from. Besides the authored lists it holds working
// state (introduced segments, the working list, the usage table) that the builder rewrites and that
// carries over from one generated level to the next until the application ends.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/record.h"
#include "engine/content/template.h"
#include "engine/core/math.h"
#include "game/core/enums.h"

namespace game {

using SegmentTemplate = std::shared_ptr<const engine::Template>;
using SegmentList = std::vector<SegmentTemplate>;

struct StartSegmentInfo {
    SegmentTemplate SegmentLevelStart;
    int percentSegment = 0;  // 0..99: chosen when the draw is at least this

    void Reflect(engine::Fields& f) { f("SegmentLevelStart", SegmentLevelStart)("percentSegment", percentSegment); }
};

class LevelSegmentsConfig : public engine::Record {
public:
    void Reflect(engine::Fields& f) override;

    // What keeps the generated build from working: no start entry at 0, no Down, filler or
    // ground-floor obstacle in the full catalogue, no connector, templates without a SegmentLevel.
    // Empty when the catalogue is sound.
    std::vector<std::string> Problems() const;
    // A record that only holds fixed sequences (for scripted levels) is checked as such.
    bool IsSequenceOnly() const;
    std::vector<std::string> SequenceProblems() const;

    int& CountObstacle() { return _countObstacle; }
    int& SameObstacle() { return _sameObstacle; }
    int& NewObstacle() { return _newObstacle; }
    int& UseRepeatObstacle() { return _useRepeatObstacle; }
    int& AnExceptionObstacle() { return _anExceptionObstacle; }
    engine::Vec2& CountAss() { return _countAss; }
    engine::Vec2& SumLenghtSegment() { return _sumLenghtSegment; }
    engine::Vec2& SumLenghtSegmentUp() { return _sumLenghtSegmentUp; }
    std::vector<StartSegmentInfo>& StartSegment() { return _startSegment; }
    SegmentTemplate& FinishConnect() { return _finishConnect; }
    SegmentList& SegmentsFull() { return _segmentsFull; }
    SegmentList& Segments() { return _segments; }
    SegmentList& SegmentsNew() { return _segmentsNew; }
    // The working list; it may be the very list the level under construction holds as its copy of
    // the new segments (then a removal from one is a removal from the other).
    std::shared_ptr<SegmentList>& SegmentsCash() { return _segmentsCash; }
    SegmentList& SegmentsLastLevel() { return _segmentsLastLevel; }
    std::vector<SegmentList>& SegmentConstructors() { return _segmentConstructors; }
    std::map<SegmentType, int>& UseTypeSegment() { return _useTypeSegment; }

private:
    int _countObstacle = 0;
    int _sameObstacle = 0;
    int _newObstacle = 0;
    int _useRepeatObstacle = 3;
    int _anExceptionObstacle = 3;
    engine::Vec2 _countAss{0, 0};
    engine::Vec2 _sumLenghtSegment{0, 0};
    engine::Vec2 _sumLenghtSegmentUp{0, 0};
    std::vector<StartSegmentInfo> _startSegment;
    SegmentTemplate _finishConnect;
    SegmentList _segmentsFull;
    SegmentList _segments;
    SegmentList _segmentsNew;
    std::shared_ptr<SegmentList> _segmentsCash = std::make_shared<SegmentList>();
    SegmentList _segmentsLastLevel;
    std::vector<SegmentList> _segmentConstructors;
    std::map<SegmentType, int> _useTypeSegment;
};

}  // namespace game

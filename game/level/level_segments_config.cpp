/*
 * Binds the authored segment catalogue to its content keys and checks, as it is read, that the
 * track builder could work with it. Reflect picks one of two checks through IsSequenceOnly: a
 * record holding only fixed sequences goes to SequenceProblems, any other to Problems. Both return
 * readable messages, which Reflect passes to the read context as errors. Templates are judged
 * through SegmentLevel::Of, which gives null for an empty entry as well as for a root without the
 * component.
 */
#include "game/level/level_segments_config.h"

#include <algorithm>

#include "engine/content/fields.h"
#include "engine/content/registry.h"
#include "game/level/segment_level.h"

namespace game {

ENGINE_REGISTER_RECORD(LevelSegmentsConfig);

// The working list, the last level's list and the usage table are not bound here, so they are
// neither read from content nor written to it.
void LevelSegmentsConfig::Reflect(engine::Fields& f) {
    f("_countObstacle", _countObstacle)("_sameObstacle", _sameObstacle)("_newObstacle", _newObstacle)(
        "_useRepeatObstacle", _useRepeatObstacle)("_anExceptionObstacle", _anExceptionObstacle)("_countAss", _countAss)(
        "_sumLenghtSegment", _sumLenghtSegment)("_sumLenghtSegmentUp", _sumLenghtSegmentUp)("_startSegment",
                                                                                              _startSegment)(
        "_finishConnect", _finishConnect)("_segmentsFull", _segmentsFull)("_segments", _segments)("_segmentsNew",
                                                                                                  _segmentsNew)(
        "_segmentConstructors", _segmentConstructors);
    // A catalogue the builder cannot work with is a content error, so the checker names it.
    if (f.Reading() && f.Context() && !f.Context()->Failed())
        for (const std::string& problem : IsSequenceOnly() ? SequenceProblems() : Problems())
            f.Context()->Error(problem);
}

// The sequences themselves are not consulted, so a wholly empty record also counts as
// sequence-only, and SequenceProblems then reports that it has nothing to lay.
bool LevelSegmentsConfig::IsSequenceOnly() const {
    return _segmentsFull.empty() && _startSegment.empty() && !_finishConnect;
}

std::vector<std::string> LevelSegmentsConfig::SequenceProblems() const {
    // The outer test has to come first, since front() on an empty vector is undefined.
    if (_segmentConstructors.empty() || _segmentConstructors.front().empty())
        return {"_segmentConstructors: no sequence to lay (and no catalogue to generate from)"};
    // Entries are named by their place in the content: a bad third entry of the first sequence is
    // reported as _segmentConstructors/0/2.
    std::vector<std::string> problems;
    const SegmentList& first = _segmentConstructors.front();
    for (std::size_t i = 0; i < first.size(); ++i)
        if (!SegmentLevel::Of(first[i]))
            problems.push_back("_segmentConstructors/0/" + std::to_string(i) + ": " +
                               (first[i] ? "\"" + first[i]->Path() + "\"" : std::string("an empty entry")) +
                               " has no SegmentLevel on its root");
    return problems;
}

std::vector<std::string> LevelSegmentsConfig::Problems() const {
    std::vector<std::string> problems;
    // An empty entry has no path to print, so it gets a wording of its own instead of a null
    // dereference.
    auto describe = [](const SegmentTemplate& t) { return t ? "\"" + t->Path() + "\"" : std::string("an empty entry"); };
    auto checkList = [&](const SegmentList& list, const std::string& name) {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (!SegmentLevel::Of(list[i]))
                problems.push_back(name + "/" + std::to_string(i) + ": " + describe(list[i]) +
                                   " has no SegmentLevel on its root");
    };
    // An entry is eligible when the draw is at least its percentSegment. With entries at 30 and 60
    // only, a draw of 10 would match neither, while an entry at 0 matches every draw.
    bool startAtZero = false;
    for (std::size_t i = 0; i < _startSegment.size(); ++i) {
        if (_startSegment[i].percentSegment == 0) startAtZero = true;
        if (!SegmentLevel::Of(_startSegment[i].SegmentLevelStart))
            problems.push_back("_startSegment/" + std::to_string(i) + ": " +
                               describe(_startSegment[i].SegmentLevelStart) + " has no SegmentLevel on its root");
    }
    if (!startAtZero)
        problems.push_back("_startSegment: no entry with percentSegment 0, so some levels could not start");
    checkList(_segmentsFull, "_segmentsFull");
    // Entries without a SegmentLevel are skipped, as checkList has already reported them. An empty
    // catalogue has no kind at all, so it collects all three messages below.
    auto hasKind = [&](auto pred) {
        return std::any_of(_segmentsFull.begin(), _segmentsFull.end(), [&](const SegmentTemplate& t) {
            const SegmentInfo* info = SegmentLevel::Of(t);
            return info && pred(info->_segmentType);
        });
    };
    if (!hasKind([](SegmentType k) { return k == SegmentType::Down; }))
        problems.push_back("_segmentsFull: no Down segment, so a raised track could never come down");
    if (!hasKind(IsFiller))
        problems.push_back("_segmentsFull: no filler (Eats or VerticalWall) to follow the obstacles");
    if (!hasKind([](SegmentType k) { return !IsFiller(k) && k != SegmentType::Down; }))
        problems.push_back("_segmentsFull: no obstacle a track on the ground floor could end with");
    // A missing connector is tested apart so that it gets one message of its own, not a second one
    // about a missing SegmentLevel.
    if (!_finishConnect)
        problems.push_back("_finishConnect: no connector to put in front of the finish");
    else if (!SegmentLevel::Of(_finishConnect))
        problems.push_back("_finishConnect: " + describe(_finishConnect) + " has no SegmentLevel on its root");
    return problems;
}

}  // namespace game

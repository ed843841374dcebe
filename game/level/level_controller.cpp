/*
 * Lays a level's track when the component wakes and puts a finish at its end. The track comes from
 * a chosen list, a scripted sequence or the generator; a custom level only gets the finish. The
 * generator prepares its candidate lists, bars overused kinds, places a start, alternates fillers
 * with obstacles up to a target length, closes the track and updates usage counts. Its lists and
 * counts live partly in the catalogue object, so one build changes what a later one draws, and the
 * steps in Awake depend on their order. _sumPosition carries the running end of the track, in
 * level space, between the placing methods.
 */
#include "game/level/level_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/content/fields.h"
#include "engine/content/registry.h"
#include "engine/content/template.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/core/game_assets.h"
#include "game/core/saves/saves.h"
#include "game/level/chosen_track.h"

namespace game {

ENGINE_REGISTER_COMPONENT(LevelController);

namespace {

// However bad the catalogue, a build ends: no real track comes near this many segments.
constexpr int MAX_SEGMENTS = 500;
// ChooseObstacle treats the length and food ratios as balanced when they differ by less than this:
// 1.20 against 1.30 is balanced, 1.20 against 1.40 is not.
constexpr float BALANCE_TOLERANCE = 0.15f;

// Inclusive integer range from a 2D vector, each end truncated.
int RandomInRange(const engine::Vec2& range) {
    int lo = static_cast<int>(range.x), hi = static_cast<int>(range.y);
    // The upper bound of Range is exclusive, hence hi + 1: a vector of {3.9, 6.9} draws from 3 to
    // 6.
    return engine::Random::Range(lo, hi + 1);
}

// An empty list gives null, which the callers read as "nothing fits, try the next list". A
// template listed twice is twice as likely to be drawn.
SegmentTemplate Pick(const SegmentList& list) {
    if (list.empty()) return nullptr;
    return list[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(list.size())))];
}

SegmentType KindOf(const SegmentTemplate& t) {
    const SegmentInfo* info = SegmentLevel::Of(t);
    return info ? info->_segmentType : SegmentType::Nothing;
}

// Entries without segment info are dropped before the predicate runs, so whatever comes out can be
// dereferenced through SegmentLevel::Of. The predicate sees each remaining entry once, in list
// order, which matters to PassesNewKindCheck because it changes state.
template <class Pred>
SegmentList Filter(const SegmentList& list, Pred pred) {
    SegmentList out;
    for (const SegmentTemplate& t : list)
        if (const SegmentInfo* info = SegmentLevel::Of(t); info && pred(*info)) out.push_back(t);
    return out;
}

void RemoveKind(SegmentList& list, SegmentType kind) {
    std::erase_if(list, [&](const SegmentTemplate& t) { return KindOf(t) == kind; });
}

// Takes out the first match only, so a template listed twice can still be placed again.
void RemoveOne(SegmentList& list, const SegmentTemplate& t) {
    if (auto it = std::find(list.begin(), list.end(), t); it != list.end()) list.erase(it);
}

bool Contains(const std::vector<SegmentType>& kinds, SegmentType kind) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

std::string CatalogueName(const LevelSegmentsConfig& c) {
    return c.AssetPath().empty() ? std::string("segment catalogue") : c.AssetPath();
}

}  // namespace

void LevelController::Reflect(engine::Fields& f) {
    f("_pointStart", _pointStart)("_pointFinish", _pointFinish)("_levelType", _levelType)("_offsetFloor", _offsetFloor)(
        "_offsetFinish", _offsetFinish)("_heightOffset", _heightOffset)("_levelSegmentsConfig", _levelSegmentsConfig);
}

// Segment roots after the first sit one floor step past the end of the previous segment. With a
// step of 7.94, an unrotated level at the origin and a first segment of length 2, the first span
// is 0 to 15.88; the next root is at 23.82 and its span starts at 15.88 again. An index out of
// range gives {0, 0}.
engine::Vec2 LevelController::PlacedSpan(std::size_t index) const {
    if (index >= _placed.size()) return {0, 0};
    const float step = _offsetFloor.z;
    const float root = GetTransform().TransformPoint(_placed[index].position).z;
    const float from = index == 0 ? root : root - step;
    return {from, from + step * static_cast<float>(_placed[index].info._lenghtSegment)};
}

// period.x is the first fight level and period.y the interval: {5, 10} gives 5, 15, 25. With an
// interval of zero fmod yields NaN, the comparison fails and only the first fight level remains.
bool LevelController::IsFightLevel(int level, const engine::Vec2& period) {
    float l = static_cast<float>(level);
    return l == period.x || (l > period.x && std::fmod(l - period.x, period.y) == 0.0f);
}

void LevelController::Awake() {
    // A chosen track takes precedence over _levelType and leaves the generator's lists and usage
    // counts alone.
    if (const SegmentList* chosen = ChosenTrack::Segments()) {
        BuildChosen(*chosen);
        PlaceFinish(GetTransform().TransformPoint(_positionFinish));
        return;
    }
    switch (_levelType) {
        case LevelType::SegmentsGenerate:
            BuildScripted();
            PlaceFinish(GetTransform().TransformPoint(_positionFinish));
            break;
        case LevelType::AutoGenerate:
            if (!PrepareCatalogue()) break;
            // The rest rule strips kinds from the lists PrepareCatalogue has just filled, so it
            // must run after it and before the first choice.
            ApplyRestRule();
            // Without a start there is no track to close; the finish still comes.
            if (PlaceStartSegment()) {
                RunMainLoop();
                CloseTrack();
            }
            // Counts what the main loop placed. After a failed start the list it reads is still
            // empty from PrepareCatalogue, so the counts stay as they are.
            UpdateUsage();
            PlaceFinish(GetTransform().TransformPoint(_positionFinish));
            break;
        default:
            if (!_pointFinish) {
                engine::Log::Error(GetEntity().Name() + ": a custom level needs _pointFinish");
                break;
            }
            // Only the z of _pointFinish counts; the finish stands at x 0 and y 0 in world space,
            // not relative to the level root.
            PlaceFinish({0, 0, _pointFinish->GetTransform().Position().z});
            break;
    }
}

// The working list belongs to the catalogue object, not to this component, and may be the very
// same list as _cashSegmentLevelNew (see PrepareCatalogue). Removing from one then removes from
// both.
SegmentList& LevelController::WorkingList() {
    auto& cash = _levelSegmentsConfig->SegmentsCash();
    if (!cash) cash = std::make_shared<SegmentList>();
    return *cash;
}

bool LevelController::PrepareCatalogue() {
    if (!_levelSegmentsConfig) {
        engine::Log::Error(GetEntity().Name() + ": a generated level needs _levelSegmentsConfig");
        return false;
    }
    LevelSegmentsConfig& c = *_levelSegmentsConfig;
    // Problems are only logged; the build goes on with the catalogue as it is.
    for (const std::string& problem : c.Problems()) engine::Log::Error(CatalogueName(c) + ": " + problem);

    WorkingList().clear();
    _cashDictionaryRepeatUse.clear();
    _cashSegmentLevelNew->clear();
    // The target length, in floor steps, is drawn once per build; RunMainLoop compares
    // _segmentCount with it.
    _segmentFullLenght = RandomInRange(c.SumLenghtSegment());
    // A new introduction cycle once every obstacle has been introduced.
    bool onlyFillers = std::all_of(c.SegmentsNew().begin(), c.SegmentsNew().end(),
                                   [](const SegmentTemplate& t) { return IsFiller(KindOf(t)); });
    // all_of is also true for an empty list, so a used-up SegmentsNew starts a new cycle just as
    // one holding nothing but fillers does. Clearing Segments makes the introduced pool grow again
    // from nothing.
    if (onlyFillers) {
        c.SegmentsNew() = c.SegmentsFull();
        c.Segments().clear();
    }
    *_cashSegmentLevelNew = c.SegmentsNew();
    // Segments holds what has been introduced so far. The working list is a copy of it, so
    // removals during the build don't shrink the pool. With nothing introduced yet, the working
    // list and the new list become one shared object.
    if (!c.Segments().empty()) c.SegmentsCash() = std::make_shared<SegmentList>(c.Segments());
    else c.SegmentsCash() = _cashSegmentLevelNew;
    c.SegmentsLastLevel().clear();
    _lastType = _lastTypeObstacle = SegmentType::Nothing;
    _lastEntrance = SegmentEntrance::None;
    return true;
}

// Bars kinds that have been used in too many levels. With r = 3 and x = 2, a kind at count 3 is
// barred and moves to 4, is barred again and moves to 5, then is barred a last time and leaves the
// table: three levels of rest, provided the last resort in RunMainLoop doesn't place it meanwhile.
void LevelController::ApplyRestRule() {
    LevelSegmentsConfig& c = *_levelSegmentsConfig;
    auto& table = c.UseTypeSegment();
    // The copy is taken before the counts change, so IsOverused still knows a kind whose entry is
    // erased below.
    _useTypeSegment = table;
    const int r = c.UseRepeatObstacle(), x = c.AnExceptionObstacle();
    for (auto it = table.begin(); it != table.end();) {
        SegmentType kind = it->first;
        int count = it->second;
        if (count < r) {
            ++it;
            continue;
        }
        RemoveKind(WorkingList(), kind);
        RemoveKind(*_cashSegmentLevelNew, kind);
        _restingKinds.push_back(kind);
        if (count < r + x) {
            ++it->second;
            ++it;
        } else {
            // erase returns the next entry, so this branch must not advance the iterator itself.
            it = table.erase(it);  // rested long enough: it counts afresh
        }
    }
}

bool LevelController::PlaceStartSegment() {
    LevelSegmentsConfig& c = *_levelSegmentsConfig;
    int draw = engine::Random::Range(0, 100);
    const StartSegmentInfo* entry = nullptr;
    // The last entry whose threshold is not above the draw wins, so the entries need ascending
    // thresholds starting at 0. With 0, 30 and 70, a draw of 45 takes the second entry; without a
    // 0 entry, low draws find nothing.
    for (const StartSegmentInfo& s : c.StartSegment())
        if (s.percentSegment <= draw) entry = &s;
    const SegmentInfo* info = entry ? SegmentLevel::Of(entry->SegmentLevelStart) : nullptr;
    if (!info) {
        engine::Log::Error(CatalogueName(c) + ": no start segment for the draw " + std::to_string(draw) +
                           "; the track stays empty");
        return false;
    }
    // A start of kind Up means the level begins upstairs: the start point and the segment itself
    // are raised. That differs from an Up segment in the main loop, which stands on the ground
    // floor and raises only what follows.
    if (info->_segmentType == SegmentType::Up) {
        _isSecondLevel = true;
        if (_pointStart) _pointStart->GetTransform().SetLocalPosition({0, _heightOffset, 0});
        _lenghtUpSegments = RandomInRange(c.SumLenghtSegmentUp());
        RemoveKind(WorkingList(), SegmentType::Up);
    }
    engine::Vec3 position = _sumPosition + (_isSecondLevel ? engine::Vec3{0, _heightOffset, 0} : engine::Vec3{});
    Place(entry->SegmentLevelStart, *info, position, false);
    // Lengths are counted in floor steps. The start's root is at the beginning of its stretch, so
    // the sum now marks its end.
    _sumPosition += _offsetFloor * static_cast<float>(info->_lenghtSegment);
    _segmentCount = info->_lenghtSegment;
    _healthEat = info->_assHealthSegment;
    c.SegmentsLastLevel().push_back(entry->SegmentLevelStart);
    // _lastType and _lastEntrance keep their reset values here, so the first segment after the
    // start passes the lane rule whatever its entrance.
    _lastSegmentNew = 0;
    return true;
}

// Each pass chooses one segment, places it and updates the lists, totals and last-segment state
// that the next choice reads. The fallbacks run from segments not yet introduced, through the
// working list, to the full catalogue. A failed choice or the segment cap leaves the track as it
// stands, and Awake still closes it.
void LevelController::RunMainLoop() {
    LevelSegmentsConfig& c = *_levelSegmentsConfig;
    for (int placed = 0;; ++placed) {
        if (placed >= MAX_SEGMENTS) {
            engine::Log::Error(CatalogueName(c) + ": the track did not close after " + std::to_string(MAX_SEGMENTS) +
                               " segments; it ends here");
            return;
        }
        SegmentTemplate chosen = Choose(*_cashSegmentLevelNew);
        if (!chosen) chosen = Choose(WorkingList());
        // The last resort is the whole catalogue; resting kinds come back only when nothing else fits.
        if (!chosen) {
            SegmentList awake = c.SegmentsFull();
            std::erase_if(awake, [&](const SegmentTemplate& t) { return Contains(_restingKinds, KindOf(t)); });
            chosen = Choose(std::move(awake));
        }
        if (!chosen) chosen = Choose(c.SegmentsFull());
        if (!chosen) {
            engine::Log::Error(CatalogueName(c) + ": no segment can follow " + engine::EnumName(_lastType) +
                               (_isSecondLevel ? " on the upper floor" : "") + "; the track ends here");
            return;
        }
        const SegmentInfo info = *SegmentLevel::Of(chosen);
        const SegmentType kind = info._segmentType;

        // Keeps one template per kind, so UpdateUsage adds at most one per kind and level, however
        // often the kind appears.
        bool kindKnown = std::any_of(_cashDictionaryRepeatUse.begin(), _cashDictionaryRepeatUse.end(),
                                     [&](const SegmentTemplate& t) { return KindOf(t) == kind; });
        if (!kindKnown) _cashDictionaryRepeatUse.push_back(chosen);
        if (!IsFiller(kind)) ApplyVarietyLimits(kind);
        // From here the segment counts as introduced: it joins the pool that later levels copy
        // their working list from, and below it leaves SegmentsNew.
        if (std::find(c.Segments().begin(), c.Segments().end(), chosen) == c.Segments().end())
            c.Segments().push_back(chosen);
        RemoveOne(WorkingList(), chosen);
        RemoveOne(c.SegmentsNew(), chosen);
        RemoveOne(*_cashSegmentLevelNew, chosen);

        // A Down segment is rooted at ground height although the track is still upstairs. An Up
        // segment is too, because _isSecondLevel changes only after it has been placed.
        bool raised = _isSecondLevel && kind != SegmentType::Down;
        Place(chosen, info, _sumPosition + _offsetFloor + engine::Vec3{0, raised ? _heightOffset : 0.0f, 0},
              _isSecondLevel);
        _sumPosition += _offsetFloor * static_cast<float>(info._lenghtSegment);
        _segmentCount += info._lenghtSegment;
        _healthEat += info._assHealthSegment;
        _positionFinish = _sumPosition + _offsetFinish;
        _lastType = kind;
        _lastEntrance = info._endEntrance;

        if (IsFiller(kind)) {
            // Fillers and obstacles upstairs both count towards the length after which Choose
            // forces the way down; the Up segment itself does not.
            if (_isSecondLevel) _segmentCountUp += info._lenghtSegment;
        } else {
            _lastTypeObstacle = kind;
            if (kind == SegmentType::Up) {
                _isSecondLevel = true;
                _lenghtUpSegments = RandomInRange(c.SumLenghtSegmentUp());
                // With the kind gone, the working list offers no second climb.
                RemoveKind(WorkingList(), SegmentType::Up);
            } else if (kind == SegmentType::Down) {
                _isSecondLevel = false;
                _lenghtUpSegments = 0;
            } else if (_isSecondLevel) {
                _segmentCountUp += info._lenghtSegment;
            }
        }
        c.SegmentsLastLevel().push_back(chosen);
        // The ratio of target to placed length falls towards 1 as the track grows: a target of 100
        // with 40 placed gives 2.5.
        _percentLenghtSegment = static_cast<float>(_segmentFullLenght) / static_cast<float>(_segmentCount);
        // The same kind of ratio for food. If the health sum is 0, a positive target gives
        // infinity, which ChooseObstacle takes as a call for more food.
        _percentEatAss = c.CountAss().x / static_cast<float>(_healthEat);

        // An empty working list ends the growth early, as if the target were reached. The total
        // can overshoot the target, both by the last segment's length and by what the exit
        // condition below still requires.
        if (_segmentCount < _segmentFullLenght && !WorkingList().empty()) continue;
        // Past the target: only finish on the ground floor right after an obstacle.
        if (!_isSecondLevel && !IsFiller(_lastType)) return;
    }
}

// The list is taken by value because the floor rules erase from it: no trampoline or further climb
// upstairs, no descent on the ground floor. After a non-filler a filler is due, otherwise an
// obstacle.
SegmentTemplate LevelController::Choose(SegmentList candidates) {
    std::erase_if(candidates, [&](const SegmentTemplate& t) {
        const SegmentInfo* info = SegmentLevel::Of(t);
        if (!info) return true;
        SegmentType k = info->_segmentType;
        if (_isSecondLevel) return k == SegmentType::Trampoline || k == SegmentType::Up;
        return k == SegmentType::Down;
    });
    if (candidates.empty()) return nullptr;
    if (!IsFiller(_lastType)) return ChooseFiller(candidates);
    // An obstacle is due. Going down takes that slot, so obstacles and fillers keep alternating.
    if (_isSecondLevel && _segmentCountUp >= _lenghtUpSegments) {
        auto isDown = [](const SegmentInfo& i) { return i._segmentType == SegmentType::Down; };
        SegmentList downs = Filter(candidates, isDown);
        if (downs.empty()) downs = Filter(_levelSegmentsConfig->SegmentsFull(), isDown);
        return Pick(downs);
    }
    return ChooseObstacle(Filter(candidates, [](const SegmentInfo& i) { return !IsFiller(i._segmentType); }));
}

// Compares the length ratio p with the food ratio e to decide whether food matters for this
// obstacle. With p = 2.0, an e of 1.9 is balanced and only variety counts, 0.8 asks for segments
// that take food away, and 1.5 for segments that add it. Both ratios are 0 until the main loop has
// placed a segment, which counts as balanced.
SegmentTemplate LevelController::ChooseObstacle(const SegmentList& candidates) {
    if (candidates.empty()) return nullptr;
    const float p = _percentLenghtSegment, e = _percentEatAss;
    SegmentList s1 = NewOrNotOverused(candidates);
    if (std::fabs(p - e) < BALANCE_TOLERANCE) {
        SegmentList s2 = Filter(s1, [&](const SegmentInfo& i) { return i._segmentType != _lastType; });
        SegmentList s3 = Filter(s2, [&](const SegmentInfo& i) {
            return i._segmentType != _lastTypeObstacle && PassesLaneRule(i);
        });
        if (!s3.empty()) return Pick(s3);
        // s2 is empty when every kind on offer is overused. Repeating one of them is preferred to
        // leaving the slot without an obstacle.
        return Pick(s2.empty() ? candidates : s2);
    }
    // E below P: the level already has more food than its length calls for, so take some away;
    // E above 1: it has not reached its target yet, so add some.
    if (e < p && e < 1) return ChooseByFood(candidates, s1, false);
    if (e > 1) return ChooseByFood(candidates, s1, true);
    // Reached when e is at most 1 but not below p, for example p = 0.7 and e = 0.9. The previous
    // obstacle kind is excluded already in s2, so giving up the lane rule doesn't bring it back.
    SegmentList s2 = Filter(s1, [&](const SegmentInfo& i) {
        return i._segmentType != _lastType && i._segmentType != _lastTypeObstacle;
    });
    SegmentList s3 = Filter(s2, [&](const SegmentInfo& i) { return PassesLaneRule(i); });
    if (!s3.empty()) return Pick(s3);
    return Pick(s2.empty() ? candidates : s2);
}

// Narrows the choice in steps and falls back to the wider list whenever a step leaves nothing, so
// a non-empty candidate list always yields a segment.
SegmentTemplate LevelController::ChooseByFood(const SegmentList& candidates, const SegmentList& s1,
                                              bool wantMoreFood) {
    SegmentList s2 = Filter(s1, [&](const SegmentInfo& i) { return i._segmentType != _lastType; });
    if (s2.empty()) s2 = candidates;
    SegmentList s4 = Filter(s2, [&](const SegmentInfo& i) {
        // A segment with a food value of 0 matches neither direction and is taken only through the
        // fallback to s2.
        bool food = wantMoreFood ? i._assHealthSegment > 0 : i._assHealthSegment < 0;
        return food && i._segmentType != _lastType && i._segmentType != _lastTypeObstacle;
    });
    const SegmentList& pool = s4.empty() ? s2 : s4;
    // s4 already excludes the previous obstacle kind; repeating that test matters when the pool is
    // s2.
    SegmentList fitting = Filter(pool, [&](const SegmentInfo& i) {
        return PassesLaneRule(i) && i._segmentType != _lastTypeObstacle;
    });
    return Pick(fitting.empty() ? pool : fitting);
}

// A filler that breaks the lane rule is still better than none. If the list holds no filler at
// all, one comes from the full catalogue, so RunMainLoop doesn't have to move on to its next list.
SegmentTemplate LevelController::ChooseFiller(const SegmentList& candidates) {
    auto filler = [](const SegmentInfo& i) { return IsFiller(i._segmentType); };
    SegmentList f = Filter(candidates, filler);
    SegmentList fitting = Filter(f, [&](const SegmentInfo& i) { return PassesLaneRule(i); });
    if (!fitting.empty()) return Pick(fitting);
    if (!f.empty()) return Pick(f);
    return Pick(Filter(_levelSegmentsConfig->SegmentsFull(), filler));
}

// Call this once per choice: the first filter registers new kinds and uses up the level's
// allowance. As a kind passes only once, just the first template of a new kind gets through;
// overuse is considered only when nothing new was found.
SegmentList LevelController::NewOrNotOverused(const SegmentList& candidates) {
    SegmentList s1 = Filter(candidates, [&](const SegmentInfo& i) { return PassesNewKindCheck(i._segmentType); });
    if (s1.empty()) s1 = Filter(candidates, [&](const SegmentInfo& i) { return !IsOverused(i._segmentType); });
    return s1;
}

// Registers the first unseen kinds it meets, up to the limit per level, whether or not they are
// then chosen; a kind passes once per level.
bool LevelController::PassesNewKindCheck(SegmentType kind) {
    if (_lastSegmentNew >= _levelSegmentsConfig->NewObstacle()) return false;
    if (Contains(_segmentNew, kind)) return false;
    // A kind in the usage table has appeared in an earlier level. Once the rest rule erases its
    // entry, it can pass as new again in a later level.
    if (_levelSegmentsConfig->UseTypeSegment().count(kind)) return false;
    _segmentNew.push_back(kind);
    ++_lastSegmentNew;
    return true;
}

// Reads the counts as they stood before the rest rule, so a kind rested in this level still counts
// as overused when the full catalogue brings it back.
bool LevelController::IsOverused(SegmentType kind) const {
    auto it = _useTypeSegment.find(kind);
    return it != _useTypeSegment.end() && it->second >= _levelSegmentsConfig->UseRepeatObstacle();
}

// The entrances must differ, not match: a segment fails if it starts at the entrance where the
// previous one ended. A start entrance of None fits after anything.
bool LevelController::PassesLaneRule(const SegmentInfo& info) const {
    return info._startEntrance == SegmentEntrance::None || info._startEntrance != _lastEntrance;
}

void LevelController::ApplyVarietyLimits(SegmentType kind) {
    LevelSegmentsConfig& c = *_levelSegmentsConfig;
    SegmentList& working = WorkingList();
    // With SameObstacle at 2, the second placement of a kind removes its remaining templates from
    // the working list.
    if (++_typeLevelDictionary[kind] >= c.SameObstacle()) RemoveKind(working, kind);
    if (static_cast<int>(_typeLevelDictionary.size()) < c.CountObstacle()) return;
    // Enough kinds in this level: the working list keeps only the kinds already placed.
    for (const SegmentTemplate& t : working) {
        // Fillers are not counted in _typeLevelDictionary, so their kinds leave the working list
        // too. Kinds are collected first and erased afterwards, because erasing inside the loop
        // would invalidate its iterators.
        SegmentType k = KindOf(t);
        if (!_typeLevelDictionary.count(k) && !Contains(_segmentDeleteTypes, k)) _segmentDeleteTypes.push_back(k);
    }
    std::erase_if(working, [&](const SegmentTemplate& t) { return Contains(_segmentDeleteTypes, KindOf(t)); });
}

// Takes a position local to the level root and records the segment in track order, on which
// PlacedSpan relies. It doesn't advance _sumPosition or the totals; each caller does that after
// the call.
void LevelController::Place(const SegmentTemplate& segment, const SegmentInfo& info, const engine::Vec3& position,
                            bool upper) {
    engine::Transform& root = GetTransform();
    engine::Entity* e = engine::Instantiate(*segment, root.TransformPoint(position), root.Rotation(), &GetEntity());
    _placed.push_back({segment, info, upper, position, e});
}

// Does the same bookkeeping as the main loop but at ground height, and leaves the last-segment
// state alone because no choice follows.
void LevelController::PlaceClosing(const SegmentTemplate& segment) {
    const SegmentInfo* info = SegmentLevel::Of(segment);
    if (!info) return;
    Place(segment, *info, _sumPosition + _offsetFloor, false);
    _sumPosition += _offsetFloor * static_cast<float>(info->_lenghtSegment);
    _segmentCount += info->_lenghtSegment;
    _healthEat += info->_assHealthSegment;
    _positionFinish = _sumPosition + _offsetFinish;
    _levelSegmentsConfig->SegmentsLastLevel().push_back(segment);
}

// The final food segment is drawn from the introduced pool, which includes this level's additions,
// and is left out if there is none. The connector comes last, so the finish position is measured
// from its end.
void LevelController::CloseTrack() {
    LevelSegmentsConfig& c = *_levelSegmentsConfig;
    if (SegmentTemplate eats = Pick(Filter(c.Segments(), [](const SegmentInfo& i) {
            return i._segmentType == SegmentType::Eats;
        })))
        PlaceClosing(eats);
    if (c.FinishConnect()) PlaceClosing(c.FinishConnect());
}

void LevelController::UpdateUsage() {
    auto& table = _levelSegmentsConfig->UseTypeSegment();
    for (const SegmentTemplate& t : _cashDictionaryRepeatUse) {
        SegmentType k = KindOf(t);
        // Fillers and Down are not counted here, so their use never builds up to a rest.
        if (!IsFiller(k) && k != SegmentType::Down) ++table[k];
    }
}

void LevelController::BuildScripted() {
    if (!_levelSegmentsConfig || _levelSegmentsConfig->SegmentConstructors().empty()) {
        engine::Log::Error(GetEntity().Name() + ": a scripted level needs a segment sequence in _levelSegmentsConfig");
        return;
    }
    const SegmentList& sequence = _levelSegmentsConfig->SegmentConstructors().front();
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        const SegmentInfo* info = SegmentLevel::Of(sequence[i]);
        if (!info) {
            engine::Log::Error(CatalogueName(*_levelSegmentsConfig) + ": sequence entry " + std::to_string(i) +
                               " has no SegmentLevel; left out");
            continue;
        }
        Place(sequence[i], *info, _sumPosition, false);
        _sumPosition += _offsetFloor * static_cast<float>(info->_lenghtSegment);
        // Adds the gap between a segment's end and the next root once, after the first segment;
        // from then on the sum is already the next root. Lengths 2 and 3 put the roots at 0 and 3
        // steps and leave the sum at 6, so the finish below takes one step off again to measure
        // from the true end at 5.
        if (i == 0) _sumPosition += _offsetFloor;
        _segmentCount += info->_lenghtSegment;
        _healthEat += info->_assHealthSegment;
    }
    _positionFinish = _sumPosition + _offsetFinish - _offsetFloor;
}

// Lays the given segments in their order, without the variety, lane or food rules. The catalogue
// is optional: without one the track has neither start nor connector.
void LevelController::BuildChosen(const SegmentList& segments) {
    const std::shared_ptr<LevelSegmentsConfig>& c = ChosenTrack::Catalogue();
    const StartSegmentInfo* start = nullptr;
    if (c)
        for (const StartSegmentInfo& s : c->StartSegment())
            if (s.percentSegment == 0 && SegmentLevel::Of(s.SegmentLevelStart)) start = &s;
    if (start) {
        const SegmentInfo& info = *SegmentLevel::Of(start->SegmentLevelStart);
        Place(start->SegmentLevelStart, info, _sumPosition, false);
        _sumPosition += _offsetFloor * static_cast<float>(info._lenghtSegment);
        _segmentCount = info._lenghtSegment;
        _healthEat = info._assHealthSegment;
    }
    // Up and down segments move the track between the floors as in a generated level.
    for (const SegmentTemplate& segment : segments) {
        const SegmentInfo* info = SegmentLevel::Of(segment);
        if (!info) continue;
        const SegmentType kind = info->_segmentType;
        const bool raised = _isSecondLevel && kind != SegmentType::Down;
        Place(segment, *info, _sumPosition + _offsetFloor + engine::Vec3{0, raised ? _heightOffset : 0.0f, 0},
              _isSecondLevel);
        _sumPosition += _offsetFloor * static_cast<float>(info->_lenghtSegment);
        _segmentCount += info->_lenghtSegment;
        _healthEat += info->_assHealthSegment;
        if (kind == SegmentType::Up) _isSecondLevel = true;
        else if (kind == SegmentType::Down) _isSecondLevel = false;
        _lastType = kind;
    }
    _positionFinish = _sumPosition + _offsetFinish;
    // Replaces the finish position set just above, which stands only when there is no connector.
    if (const SegmentInfo* connect = c ? SegmentLevel::Of(c->FinishConnect()) : nullptr) {
        Place(c->FinishConnect(), *connect, _sumPosition + _offsetFloor, false);
        _sumPosition += _offsetFloor * static_cast<float>(connect->_lenghtSegment);
        _segmentCount += connect->_lenghtSegment;
        _positionFinish = _sumPosition + _offsetFinish;
    }
}

void LevelController::PlaceFinish(const engine::Vec3& worldPosition) {
    GameAssets* assets = GameAssets::Instance();
    const int level = Saves::PlayingLevel();
    _isFightFinish = IsFightLevel(level, Saves::GetPeriodShowBoss());
    // Entries 0 and 1 are the fight finishes, drawn at random; entry 2 is the regular one.
    int index = _isFightFinish ? engine::Random::Range(0, 2) : 2;
    if (!assets || static_cast<int>(assets->Finish.size()) <= index || !assets->Finish[index]) {
        engine::Log::Error(GetEntity().Name() + ": no finish template " + std::to_string(index) + " in GameAssets");
        return;
    }
    // The finish gets a fixed rotation, while segments take that of the level root.
    // _finishTemplateIndex is set only after this call, so it keeps -1 when the template is
    // missing.
    engine::Instantiate(*assets->Finish[index], worldPosition, engine::Quat{1, 0, 0, 0}, &GetEntity());
    _finishTemplateIndex = index;
}

}  // namespace game

#pragma once
// The root component of a level template. When the level instance is created it lays the level's
// track: generated from the segment catalogue, a fixed sequence, or (custom) the template's own
// track; then it puts the finish at its end.
#include <map>
#include <memory>
#include <vector>

#include "engine/content/enum.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "game/core/enums.h"
#include "game/level/level_segments_config.h"
#include "game/level/segment_level.h"

namespace game {

ENGINE_ENUM(LevelType, Custom = 0, AutoGenerate = 1, SegmentsGenerate = 2)

// One segment the builder laid, in track order (what the track preview prints).
struct PlacedSegment {
    SegmentTemplate segment;
    SegmentInfo info;
    bool upper = false;        // laid while the track was on the upper floor
    engine::Vec3 position{};   // local to the level root
    engine::Ref<engine::Entity> instance;
};

class LevelController : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;

    // For levels assembled in code (tests, tools); content sets these in the template.
    void SetLevelType(LevelType type) { _levelType = type; }
    void SetLevelSegmentsConfig(std::shared_ptr<LevelSegmentsConfig> config) { _levelSegmentsConfig = std::move(config); }

    LevelType GetLevelType() const { return _levelType; }
    const std::shared_ptr<LevelSegmentsConfig>& GetLevelSegmentsConfig() const { return _levelSegmentsConfig; }
    const std::vector<PlacedSegment>& PlacedSegments() const { return _placed; }
    // The stretch of track (world z, from and to) a laid segment covers: the start segment begins
    // at its root, every later one a floor step before its root.
    engine::Vec2 PlacedSpan(std::size_t index) const;
    int SegmentFullLenght() const { return _segmentFullLenght; }
    int SegmentCount() const { return _segmentCount; }
    int HealthEat() const { return _healthEat; }
    const engine::Vec3& PositionFinish() const { return _positionFinish; }
    const engine::Vec3& OffsetFloor() const { return _offsetFloor; }
    bool IsFightFinish() const { return _isFightFinish; }
    int FinishTemplateIndex() const { return _finishTemplateIndex; }  // -1 when no finish was placed
    const std::map<SegmentType, int>& TypeLevelDictionary() const { return _typeLevelDictionary; }
    const std::vector<SegmentType>& SegmentNew() const { return _segmentNew; }

    // A level ends in a jiggle fight when its number is the first fight level of the period, or
    // a whole number of periods after it.
    static bool IsFightLevel(int level, const engine::Vec2& period);

protected:
    void Awake() override;

private:
    // Generated track.
    bool PrepareCatalogue();
    void ApplyRestRule();
    bool PlaceStartSegment();
    void RunMainLoop();
    void CloseTrack();
    void UpdateUsage();
    // Choosing.
    SegmentTemplate Choose(SegmentList candidates);
    SegmentTemplate ChooseObstacle(const SegmentList& candidates);
    SegmentTemplate ChooseByFood(const SegmentList& candidates, const SegmentList& s1, bool wantMoreFood);
    SegmentTemplate ChooseFiller(const SegmentList& candidates);
    SegmentList NewOrNotOverused(const SegmentList& candidates);
    bool PassesNewKindCheck(SegmentType kind);
    bool IsOverused(SegmentType kind) const;
    bool PassesLaneRule(const SegmentInfo& info) const;
    void ApplyVarietyLimits(SegmentType kind);
    // Placing.
    void Place(const SegmentTemplate& segment, const SegmentInfo& info, const engine::Vec3& position, bool upper);
    void PlaceClosing(const SegmentTemplate& segment);
    void BuildScripted();
    // The designer's chosen segments between the catalogue's start and its connector.
    void BuildChosen(const SegmentList& segments);
    void PlaceFinish(const engine::Vec3& worldPosition);
    SegmentList& WorkingList();

    engine::Ref<engine::Entity> _pointStart;
    engine::Ref<engine::Entity> _pointFinish;
    LevelType _levelType = LevelType::Custom;
    engine::Vec3 _offsetFloor{0, 0, 7.940776f};
    engine::Vec3 _offsetFinish{0, 0, 3.970383f};
    float _heightOffset = 7.2f;
    std::shared_ptr<LevelSegmentsConfig> _levelSegmentsConfig;
    std::map<SegmentType, int> _typeLevelDictionary;
    std::map<SegmentType, int> _useTypeSegment;
    std::vector<SegmentType> _segmentDeleteTypes;
    std::shared_ptr<SegmentList> _cashSegmentLevelNew = std::make_shared<SegmentList>();
    SegmentList _cashDictionaryRepeatUse;
    std::vector<SegmentType> _segmentNew;
    engine::Vec3 _positionFinish{0, 0, 0};
    engine::Vec3 _sumPosition{0, 0, 0};
    int _segmentCount = 0;
    int _segmentCountUp = 0;
    int _healthEat = 0;
    int _segmentFullLenght = 0;
    float _percentLenghtSegment = 0;
    float _percentEatAss = 0;
    int _lastSegmentNew = 0;
    int _lenghtUpSegments = 0;
    SegmentType _lastType = SegmentType::Nothing;
    SegmentType _lastTypeObstacle = SegmentType::Nothing;
    SegmentEntrance _lastEntrance = SegmentEntrance::None;
    bool _isSecondLevel = false;

    std::vector<SegmentType> _restingKinds;  // barred by the rest rule in this level
    std::vector<PlacedSegment> _placed;
    bool _isFightFinish = false;
    int _finishTemplateIndex = -1;
};

}  // namespace game

#pragma once
// The start panel: shows the strip of the current six levels and waits for the first tap of a
// level, which announces the start of the run.
#include <memory>
#include <string>
#include <vector>

#include "engine/content/fields.h"
#include "engine/content/template.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/event_system.h"

namespace game {

class LevelPanleInfo;

class StartGameLogic : public engine::Component {
public:
    static constexpr int LEVEL_PROGRESS_MAX = 6;

    // "IsTapToPlaly", "_pfLevelAss", "_pfLevelNumber", "_positionStart", "_positionAssOffset",
    // "_positionNumberOffset", "_anchorLevelPanel"
    void Reflect(engine::Fields& f) override;

    // Bound to the tap-to-play control: the first tap of a level raises OnGameStart.
    void OnTapToPlay();
    bool IsTapToPlaly = false;

    // One icon of the strip: its level, whether it is a boss level, and where it stands.
    struct StripIcon {
        int level = 0;
        bool boss = false;
        engine::Vec2 position{0, 0};
    };
    // The strip for a count of completed levels and a boss period (first boss level, distance),
    // with the authored placement offsets.
    static std::vector<StripIcon> Strip(int levelComplete, engine::Vec2 bossPeriod, engine::Vec2 start,
                                        engine::Vec2 assOffset, engine::Vec2 numberOffset);
    // The level strip as built (after the panel's first frame).
    const std::vector<engine::Ref<LevelPanleInfo>>& Icons() const { return _icons; }

protected:
    void Start() override;
    void OnEnable() override;

private:
    void ClearTap() { IsTapToPlaly = false; }
    void BuildStrip();

    std::shared_ptr<const engine::Template> _pfLevelAss, _pfLevelNumber;
    engine::Vec2 _positionStart{-208, 0};
    engine::Vec2 _positionAssOffset{85, 0};
    engine::Vec2 _positionNumberOffset{66, 0};
    engine::Ref<engine::Entity> _anchorLevelPanel;
    std::vector<engine::Ref<LevelPanleInfo>> _icons;
};

// On the tap-to-play control: the press itself starts the run, so a finger put down and kept down
// runs at once (she runs while the finger is held; a start on release would leave her standing).
class TapToPlayPress : public engine::Component, public engine::IPointerDownHandler {
public:
    void Reflect(engine::Fields& f) override;  // "_startGameLogic" (else the one up the hierarchy)
    void OnPointerDown(engine::PointerEventData& e) override;

private:
    engine::Ref<StartGameLogic> _startGameLogic;
};

}  // namespace game

#pragma once
// Distance barriers of the regular finish. Each distance-upgrade level opens more tiles of the
// floor; beyond the open stretch a barrier stands on every few tiles (never on the last), and the
// flying rival stops at the first she meets.
#include <memory>
#include <vector>

#include "engine/content/template.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "game/core/vibration_config.h"

namespace game {

class BarriersAddedFinish : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;

    // Tiles (0-based, of `tiles`) that carry a barrier at distance level `level`, with `unlock`
    // tiles open at the first level and `step` more per level, a barrier on every `step`-th tile
    // beyond.
    static std::vector<int> BarrierTiles(int level, int unlock, int step, int tiles);

    // Removes the barriers placed before and places those of `levelUpgrade`.
    void UpdateWellFinish(int levelUpgrade);

    const std::vector<engine::Ref<engine::Entity>>& Wells() const { return _wellLists; }
    // The tiles the placed barriers stand on.
    const std::vector<int>& WellTiles() const { return _wellTiles; }

protected:
    void Start() override;

private:
    void OnLevelUpgradeWells(int level) { UpdateWellFinish(level); }

    std::shared_ptr<const engine::Template> _pfBarrier;
    std::shared_ptr<const engine::Template> _pfBarrierDestroy;  // not placed by the flow
    engine::Vec3 _offsetPoint{0, 0, 4.5f};
    int _numberDestroyWell = 0, _numberStartWell = 0;  // not read by the flow
    int _numberAcrossWell = 0;
    std::vector<engine::Ref<engine::Entity>> _wellLists;
    std::vector<engine::Ref<engine::Entity>> _wellDestroyLists;
    std::vector<int> _wellTiles;
};

// On each barrier: its trigger stops the flying rival short; the first ragdoll part that touches
// the barrier itself sparks, shakes the camera and shows the upgrade notice; later contacts are
// ignored.
class BarrierFinish : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;
    bool IsActive() const { return _isActive; }

protected:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    engine::Ref<engine::Entity> _objectNotification;  // not used by the flow
    std::shared_ptr<const VibrationConfig> _vibrationConfigComplete;
    bool _isActive = false;
};

}  // namespace game

/*
 * Places the barriers on the finish floor and reacts when something runs into one.
 * BarriersAddedFinish builds its set at start and again whenever the saved distance level changes,
 * always removing the old set first. BarrierTiles() alone decides which tiles get one, and needs
 * no scene to do so. Each barrier's BarrierFinish then works by itself, with one reaction for its
 * trigger and another for solid contact.
 */
#include "game/finish/barriers.h"

#include "engine/content/fields.h"
#include "engine/content/registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/configurable_joint.h"
#include "game/core/game_events.h"
#include "game/core/game_settings_manager.h"
#include "game/core/saves/saves.h"
#include "game/core/tutorial_manager.h"
#include "game/core/utils.h"
#include "game/obstacles/enemy_finish_obstacle.h"
#include "game/obstacles/obstacle_fx.h"

namespace game {

ENGINE_REGISTER_COMPONENT(BarriersAddedFinish);
ENGINE_REGISTER_COMPONENT(BarrierFinish);

void BarriersAddedFinish::Reflect(engine::Fields& f) {
    f("_pfBarrier", _pfBarrier)("_pfBarrierDestroy", _pfBarrierDestroy)("_offsetPoint", _offsetPoint)(
        "_numberDestroyWell", _numberDestroyWell)("_numberStartWell", _numberStartWell);
}

std::vector<int> BarriersAddedFinish::BarrierTiles(int level, int unlock, int step, int tiles) {
    std::vector<int> out;
    // With level 2, unlock 5 and step 3, open is 5 + 3 - 1 = 7, so tiles 0 to 6 stay free. Out of
    // 15 tiles, 7, 10 and 13 get a barrier; out of 14, tile 13 is the last and only 7 and 10 do.
    const int open = unlock + step * (level - 1) - 1;
    int counter = 0;
    for (int i = 0; i < tiles; ++i) {
        if (i < open) {
            counter = 0;
            continue;
        }
        // The counter runs from 1 at a barrier up to step, which leaves step - 1 free tiles
        // between two barriers.
        if (counter != 0 && counter < step) {
            ++counter;
            continue;
        }
        counter = 0;
        if (i == tiles - 1) continue;
        out.push_back(i);
        counter = 1;
    }
    return out;
}

void BarriersAddedFinish::Start() {
    Listen(Saves::LevelUpgradeWells().OnChanged, &BarriersAddedFinish::OnLevelUpgradeWells);
    UpdateWellFinish(Saves::LevelUpgradeWells().Value());
}

void BarriersAddedFinish::UpdateWellFinish(int levelUpgrade) {
    for (auto& well : _wellLists)
        if (well) engine::World::Get().Destroy(well.Get());
    _wellLists.clear();
    _wellTiles.clear();
    _numberAcrossWell = 0;
    // Checked after the clearing, so without a template the old barriers are still gone and the
    // lists are empty.
    if (!_pfBarrier) return;
    static const GameSettings defaults;
    const GameSettingsManager* manager = GameSettingsManager::Instance();
    const GameSettings& s = manager && manager->GetGameSettings() ? *manager->GetGameSettings() : defaults;
    const engine::Transform& self = GetTransform();
    for (int i : BarrierTiles(levelUpgrade, s._defaultUnlockWell, s._throughTheAmount, s._maxSectorFinish)) {
        const engine::Vec3 local{_offsetPoint.x, _offsetPoint.y, _offsetPoint.z * static_cast<float>(i)};
        engine::Entity* well = engine::Instantiate(*_pfBarrier, self.TransformPoint(local), self.Rotation(), &GetEntity());
        // Skipped before both pushes, so that _wellLists and _wellTiles keep matching indexes.
        if (!well) continue;
        _wellLists.emplace_back(well);
        _wellTiles.push_back(i);
        _numberAcrossWell = 1;
        if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->WellFinish = true;
    }
}

void BarrierFinish::Reflect(engine::Fields& f) {
    f("_objectNotification", _objectNotification)("_vibrationConfigComplete", _vibrationConfigComplete)(
        "_isActive", _isActive);
}

void BarrierFinish::OnTriggerEnter(engine::Collider& other) {
    if (EnemyFinishObstacle* rival = other.GetEntity().GetComponentInParent<EnemyFinishObstacle>()) rival->OnBarrier();
}

void BarrierFinish::OnCollisionEnter(const engine::Collision& collision) {
    // Only a body with a joint on its own entity counts. Other contacts leave the flag unset, so a
    // jointed part arriving later still sets off the effects.
    if (_isActive || !collision.entity || !collision.entity->GetComponent<engine::ConfigurableJoint>()) return;
    _isActive = true;
    PlayHitWallFx(collision.entity->GetTransform().Position(), engine::Quat{1, 0, 0, 0});
    if (_vibrationConfigComplete) _vibrationConfigComplete->Vibrate();
    UtilsClass::ShakeCamera(0.1f, 0.1f);
    GameEvents::OnNotification.Raise();
}

}  // namespace game

#pragma once
// Records carried by the heroine's events.
#include "engine/core/entity.h"
#include "engine/core/math.h"
#include "game/core/enums.h"
#include "game/obstacles/contracts.h"

namespace game {

struct EnemyEventArgs {
    engine::Vec3 PunchDirection{0, 0, 0};
    game::TypeFightAss TypeFightAss = game::TypeFightAss::None;
    bool IsDead = false;
    float TimeDuration = 0;  // seconds before the hit lands
    bool IsFinish = false;
};

struct JumpEventArgs {
    engine::Ref<engine::Entity> Destination;
    engine::Ref<engine::Entity> HeightJump;  // marker of the apex
    float ForceJump = 0;
    JumpView JumpViewPlayer = JumpView::Usual;
};

struct SneakEventArgs {
    float SpeedForward = 0;
    float SpeedSide = 0;
    InfoSneak InfSneak;
};

struct WallEventArgs {
    engine::Vec3 PositionEnd{0, 0, 0};
    bool IsDamage = false;
};

struct FinishMoveArgs {
    float PercentSlow = 0;
};

}  // namespace game

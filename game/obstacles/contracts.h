#pragma once
// What the heroine's trigger dispatch asks of the things she runs into. One entity may carry
// several contracts; PlayerHandler calls them in a fixed order and turns the answers into events.
#include <functional>
#include <optional>
#include <vector>

#include "engine/content/fields.h"
#include "engine/core/entity.h"
#include "engine/core/math.h"
#include "engine/physics/collider.h"
#include "game/core/enums.h"

namespace game {

class PlayerHandler;

// Where a punch-through ends and whether passing costs health.
struct InfoWall {
    engine::Vec3 PositionEnd{0, 0, 0};
    bool IsDamage = false;
};

struct EnemyFightByPlayer {
    engine::Vec3 DirectionPlayer{0, 0, 0};
    bool IsDeath = false;
    game::TypeFightAss TypeFightAss = game::TypeFightAss::None;
    float TimeDuration = 0;
    bool IsFinish = false;
};

// A crawl or treadmill zone: the animation it plays and the animator float it drives.
struct InfoSneak {
    game::AnimationState AnimationState = game::AnimationState::None;
    game::AnimationParametrs AnimationParametrs = game::AnimationParametrs::AnimSpeed;
    float SpeedAnimation = 0;
    void Reflect(engine::Fields& f) {
        f("AnimationState", AnimationState)("AnimationParametrs", AnimationParametrs)("SpeedAnimation", SpeedAnimation);
    }
};

// A guided passage (beam walk or curve jump); copied on every hand-over.
struct ObstaclePosition {
    engine::Vec3 StartPosition{0, 0, 0};
    engine::Vec3 EndPosition{0, 0, 0};
    std::vector<engine::Ref<engine::Entity>> MultiplyEnd;  // landing points
    float Duration = 0;
    TypeObstaclePositiv TypeObstacle = TypeObstaclePositiv::Beam;
    engine::Ref<engine::Collider> ColliderObstacle;
    int Damage = 0;
    int MoreThenPlayerHealth = 0;  // applies only while her health is below this
    bool isRotate = false;
    bool isVibro = false;
    void Reflect(engine::Fields& f) {
        f("StartPosition", StartPosition)("EndPosition", EndPosition)("MultiplyEnd", MultiplyEnd)("Duration", Duration)(
            "TypeObstacle", TypeObstacle)("ColliderObstacle", ColliderObstacle)("Damage", Damage)(
            "MoreThenPlayerHealth", MoreThenPlayerHealth)("isRotate", isRotate)("isVibro", isVibro);
    }
};

class IObstacle {
public:
    virtual ~IObstacle() = default;
    virtual bool IsDeath() const = 0;  // the last impact was fatal
    virtual void SetIsDeath(bool value) = 0;
    virtual void Impact(int weight, PlayerHandler& player) = 0;
    virtual void Deactivation() = 0;
};

class IWall {
public:
    virtual ~IWall() = default;
    virtual InfoWall Impact(PlayerHandler& player) = 0;
    virtual void Deactivation() = 0;
};

class IEnemy {
public:
    virtual ~IEnemy() = default;
    // Nothing when the encounter has no outcome for her.
    virtual std::optional<EnemyFightByPlayer> Impact(PlayerHandler& playerHandler) = 0;
};

class IPositiveObstacle {
public:
    virtual ~IPositiveObstacle() = default;
    virtual ObstaclePosition GetPostionWay(PlayerHandler& player) = 0;
};

class ISneak {
public:
    virtual ~ISneak() = default;
    using SneakFunc = std::function<void(float speedForward, float speedSide, const InfoSneak& info)>;
    virtual void Sneak(const SneakFunc& skeakFunc) = 0;
};

class IJumping {
public:
    virtual ~IJumping() = default;
    using JumpFunc = std::function<void(engine::Transform* destination, engine::Transform* hight, float forceJump,
                                        JumpView jumpView)>;
    virtual bool IsJump() const = 0;
    virtual void Jump(const JumpFunc& jumpFunc, int weight) = 0;
};

// A rival who waits for the heroine; the trigger in front of her (ActivetedObstacle) wakes her.
class IActivateGirl {
public:
    virtual ~IActivateGirl() = default;
    virtual void ActivateGirl() = 0;
};

class IFinish {
public:
    virtual ~IFinish() = default;
    virtual void OnFinishGame() = 0;
};

}  // namespace game

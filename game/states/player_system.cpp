#include "game/states/player_system.h"

#include "engine/content/registry.h"
#include "engine/content/state_dump.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/growth/inventory_eat.h"
#include "game/player/camera_controller.h"
#include "game/player/player_animations.h"
#include "game/player/player_handler.h"
#include "game/player/touch_input.h"
#include "game/saves/saves.h"
#include "game/states/fall_states.h"
#include "game/states/idle_state.h"
#include "game/states/physics_movement.h"
#include "game/states/registered_states.h"
#include "game/states/transitions.h"

namespace game {

ENGINE_REGISTER_COMPONENT(PlayerSystem);

namespace {
engine::Json PlayerSection(const PlayerSystem& system) {
    PlayerHandler* player = system.Player();
    if (!player) return nullptr;
    const engine::Vec3 p = player->GetTransform().Position();
    const HealthSystem* health = player->GetHealthSystem();
    engine::Json j;
    j["state"] = system.GetCurrentState() ? engine::Json(system.GetCurrentState()->Name()) : engine::Json(nullptr);
    j["position"] = {p.x, p.y, p.z};
    j["health"] = health ? health->GetHealth() : 0.0f;
    j["maxHealth"] = health ? health->GetMaxHealth() : 0.0f;
    j["weight"] = player->Weight();
    j["isFinish"] = player->IsFinish();
    j["isDead"] = player->IsDead();
    auto* animations = player->ToPlayerAnimations();
    j["animation"] = animations ? engine::EnumName(animations->LaterAnimation()) : "";
    auto* running = system.FindState<PhysicsMovement>();
    j["runId"] = running ? running->RunId() : 0;
    auto* body = player->BodyRenderer();
    j["blendShapes"] = {body ? body->GetBlendShapeWeight(0) : 0.0f, body ? body->GetBlendShapeWeight(1) : 0.0f};
    j["skin"] = Saves::SelectedStoreItem().Value();
    InventoryEat* inventory = player->GetInventoryEat();
    j["inventory"] = inventory ? inventory->ToJson() : engine::Json{{"burgers", 0}, {"broccoli", 0}};
    return j;
}
}  // namespace

void PlayerSystem::Reflect(engine::Fields& f) {
    f("touchInput", touchInput)("playerSettings", playerSettings)("cameraController", cameraController);
}

void PlayerSystem::Awake() {
    engine::Ref<PlayerSystem> self(this);
    engine::StateDump::AddSection("player", [self]() -> engine::Json { return self ? PlayerSection(*self) : nullptr; });
}

void PlayerSystem::Setup(PlayerHandler* player) {
    DisposeAll();
    _player = player;
    if (!player) return;
    if (!playerSettings) playerSettings = std::make_shared<PlayerSettings>();
    if (auto* touch = touchInput.Get()) touch->SetPlayerSettings(playerSettings);
    TouchInput* touch = touchInput.Get();
    CameraController* camera = cameraController.Get();
    auto& s = playerSettings;
    IPlayerStateSwitcher* sw = this;

    allStates.push_back(std::make_unique<IdleState>(player, sw, touch, s));
    allStates.push_back(std::make_unique<PhysicsMovement>(player, sw, touch, camera, s));
    allStates.push_back(std::make_unique<FallMovementState>(player, sw, camera, touch, s));
    allStates.push_back(std::make_unique<DeadState>(player, sw, camera, s->DurationDeath()));
    allStates.push_back(std::make_unique<JumpState>(player, sw));
    allStates.push_back(std::make_unique<UsualJumpState>(player, sw));
    allStates.push_back(std::make_unique<HoleJumpState>(player, sw));
    allStates.push_back(std::make_unique<HoleGetStack>(player, sw));
    allStates.push_back(std::make_unique<BeamMovement>(player, sw));
    allStates.push_back(std::make_unique<PhysicsJumpCurve>(player, sw));
    allStates.push_back(std::make_unique<StandUpState>(player, sw));
    allStates.push_back(std::make_unique<FightEnemyState>(player, sw));
    allStates.push_back(std::make_unique<WallPunchState>(player, sw));
    allStates.push_back(std::make_unique<FinishState>(player, sw));
    allStates.push_back(std::make_unique<MovementFinish>(player, sw));
    allStates.push_back(std::make_unique<PhysicsJumpCurveFinish>(player, sw));
    allStates.push_back(std::make_unique<BeamRotateMovement>(player, sw));
    allStates.push_back(std::make_unique<SlideMovement>(player, sw));

    auto at = [this](int i) -> BaseState& { return *allStates[static_cast<std::size_t>(i)]; };
    transitions.push_back(std::make_unique<BeamTransition>(at(1), at(8), *this, *player));
    transitions.push_back(std::make_unique<JumpTransition>(at(1), at(9), *this, *player));
    transitions.push_back(std::make_unique<JumpTransitionFinish>(at(14), at(15), *this, *player));
    transitions.push_back(std::make_unique<PunchTransition>(at(1), at(10), *this, *player));
    transitions.push_back(std::make_unique<PunchAssTransition>(at(1), at(11), *this, *player));
    transitions.push_back(std::make_unique<PunchWallTransition>(at(1), at(12), *this, *player));
    for (auto& t : transitions) t->Init();

    currentState = allStates.front().get();
    currentState->Start(nullptr);
}

void PlayerSystem::SwitchStateTo(BaseState& next, const IDataProvider* data) {
    if (currentState) currentState->Stop();
    OnStateChanged.Raise(next);
    // Current before Start, so that a state switching on from its own Start (idle in the air) wins.
    currentState = &next;
    next.Start(data);
}

void PlayerSystem::SwitchState(BaseState& state) {
    OnStateChanged.Raise(state);
    currentState = &state;
}

void PlayerSystem::LogicUpdate() {
    if (currentState) currentState->LogicUpdate();
}

void PlayerSystem::LogicLateUpdate() {
    if (currentState) currentState->LogicLateUpdate();
}

void PlayerSystem::FinishLogic() {
    if (currentState) currentState->FinishLogic();
}

void PlayerSystem::DisposeAll() {
    for (auto& t : transitions) t->Dispose();
    for (auto& s : allStates) s->Dispose();
    transitions.clear();
    allStates.clear();
    currentState = nullptr;
}

void PlayerSystem::OnDestroy() { DisposeAll(); }

}  // namespace game

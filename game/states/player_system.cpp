/*
 * Runs the player's state machine. Setup creates every registered state, sorts them by identifier,
 * links some of them with transitions and starts IdleState; from then on the three logic hooks go
 * to the current state alone. Switches come in through SwitchStateTo, which stops the old state
 * and starts the new one, or through SwitchState, which only records, announces and changes the
 * pointer. The states are owned by allStates, and both currentState and the transitions point into
 * it, so teardown has to clear them together. A snapshot of the player and her recent switches is
 * offered to the state dump.
 */
#include "game/states/player_system.h"

#include <algorithm>

#include "engine/content/json.h"
#include "engine/content/registry.h"
#include "engine/content/state_dump.h"
#include "engine/core/time.h"
#include "engine/render/body_mesh.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/growth/inventory_eat.h"
#include "game/player/camera_controller.h"
#include "game/player/player_animations.h"
#include "game/player/player_handler.h"
#include "game/player/player_skin.h"
#include "game/player/touch_input.h"
#include "game/states/fall_states.h"
#include "game/states/beam_states.h"
#include "game/states/finish_states.h"
#include "game/states/idle_state.h"
#include "game/states/physics_movement.h"
#include "game/states/physics_jump_curve.h"
#include "game/states/hit_states.h"
#include "game/states/transitions.h"

namespace game {

ENGINE_REGISTER_COMPONENT(PlayerSystem);

namespace {
// Collects the player's part of the state dump. With no player the whole section is null;
// otherwise a missing component yields a zero, a null or an empty string, so the dump can be taken
// at any moment, even before a state is current.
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
    // Her lean on a beam, in degrees (positive to the right); 0 anywhere else.
    auto* beam = dynamic_cast<const BeamMovement*>(system.GetCurrentState());
    j["lean"] = beam ? beam->AnglePlayer() : 0.0f;
    j["isFinish"] = player->IsFinish();
    j["isDead"] = player->IsDead();
    auto* animations = player->ToPlayerAnimations();
    j["animation"] = animations ? engine::EnumName(animations->LaterAnimation()) : "";
    // Looked up by type rather than taken from the current state, so the last running style is
    // still reported while she jumps, falls or stands.
    auto* running = system.FindState<PhysicsMovement>();
    j["runId"] = running ? running->RunId() : 0;
    auto* body = player->BodyRenderer();
    j["blendShapes"] = {body ? body->GetBlendShapeWeight(0) : 0.0f, body ? body->GetBlendShapeWeight(1) : 0.0f};
    // The skin she wears (its store id) and what that dresses her figure in.
    auto* skin = player->GetComponent<PlayerSkin>();
    // A negative index means no skin is selected and gives null; index 3 gives the string "3", not
    // a number.
    j["skin"] = skin && skin->SelectedIndex() >= 0 ? engine::Json(std::to_string(skin->SelectedIndex())) : engine::Json(nullptr);
    if (auto* figure = player->GetComponentInChildren<engine::BodyFigure>(true)) {
        // The hair and shoes shown, whoever switched them.
        const char* hair = "none";
        const char* shoes = "none";
        // The loop does not stop at the first match, so if several styles are active the one with
        // the highest index is reported; with none active the name stays "none".
        for (int k = 0; k < engine::HairStyleCount; ++k)
            if (auto* e = figure->HairEntity(k); e && e->ActiveSelf()) hair = engine::HairStyleName(k);
        for (int k = 0; k < engine::ShoeStyleCount; ++k)
            if (auto* r = figure->ShoesRenderer(k); r && r->GetEntity().ActiveSelf()) shoes = engine::ShoeStyleName(k);
        j["outfit"] = {{"top", engine::TopStyleName(figure->Top())}, {"bottom", engine::BottomStyleName(figure->Bottom())},
                       {"shoes", shoes}, {"hair", hair}};
    }
    InventoryEat* inventory = player->GetInventoryEat();
    // Without an inventory the section still carries the two counts and an empty object for what
    // was eaten.
    j["inventory"] = inventory ? inventory->ToJson()
                               : engine::Json{{"burgers", 0}, {"broccoli", 0}, {"eaten", engine::Json::object()}};
    engine::Json history = engine::Json::array();
    for (const PlayerSystem::Switch& s : system.History())
        history.push_back({{"state", engine::EnumName(s.state)}, {"frame", s.frame}, {"time", s.time}});
    j["history"] = history;
    return j;
}
}  // namespace

void PlayerSystem::Reflect(engine::Fields& f) {
    f("touchInput", touchInput)("playerSettings", playerSettings)("cameraController", cameraController);
}

void PlayerSystem::Awake() {
    // The closure holds a Ref instead of a raw this and tests it on each call, so a dump taken
    // after the component is gone yields null rather than reading a dead object.
    engine::Ref<PlayerSystem> self(this);
    engine::StateDump::AddSection("player", [self]() -> engine::Json { return self ? PlayerSection(*self) : nullptr; });
}

void PlayerSystem::Setup(PlayerHandler* player) {
    // The old set goes first, because its states and transitions were built for the previous
    // player. Passing null therefore leaves an empty machine with no current state, and the logic
    // hooks then do nothing.
    DisposeAll();
    _player = player;
    if (!player) return;
    // Defaults must be in place before any state is created: constructors such as SlideMovement's
    // read the settings straight away without testing the pointer.
    if (!playerSettings) playerSettings = std::make_shared<PlayerSettings>();
    if (auto* touch = touchInput.Get()) touch->SetPlayerSettings(playerSettings);
    TouchInput* touch = touchInput.Get();
    CameraController* camera = cameraController.Get();
    const StateSetup setup{player, this, touch, camera, playerSettings};

    // Every registered state, in the order of their identifiers (IdleState first).
    for (auto& kind : BaseState::KindRegistry::All())
        if (auto state = kind.create(setup)) allStates.push_back(std::move(state));
    // Sorting makes the order independent of how the kinds were registered; states with equal
    // identifiers keep the order the registry gave them.
    std::stable_sort(allStates.begin(), allStates.end(),
                     [](const auto& a, const auto& b) { return static_cast<int>(a->Id()) < static_cast<int>(b->Id()); });

    // Has to follow the creation of the states, since AddTransition finds both ends by type. If
    // either end is missing the transition is silently left out.
    AddTransition<BeamTransition, PhysicsMovement, BeamMovement>(*player);
    AddTransition<JumpTransition, PhysicsMovement, PhysicsJumpCurve>(*player);
    AddTransition<JumpTransitionFinish, MovementFinish, PhysicsJumpCurveFinish>(*player);
    AddTransition<PunchTransition, PhysicsMovement, StandUpState>(*player);
    AddTransition<PunchAssTransition, PhysicsMovement, FightEnemyState>(*player);
    AddTransition<PunchWallTransition, PhysicsMovement, WallPunchState>(*player);
    // Initialised in a separate pass, once all the transitions have been built.
    for (auto& t : transitions) t->Init();

    // Start is called directly instead of through SwitchStateTo, so there is no old state to stop.
    // The pointer and the history entry are set beforehand, so if idle switches on from its own
    // Start, the history shows idle first and the new state after it.
    currentState = FindState<IdleState>();
    _history.clear();
    if (currentState) Remember(*currentState);
    if (currentState) currentState->Start(nullptr);
}

void PlayerSystem::Remember(const BaseState& state) {
    // Enough to follow a whole level's knock-downs and falls without growing with the run.
    constexpr std::size_t kHistoryLimit = 256;
    // Makes room before adding, so the queue never holds more than the limit: the 257th switch
    // drops the first.
    if (_history.size() >= kHistoryLimit) _history.pop_front();
    _history.push_back({state.Id(), engine::Time::FrameCount(), engine::Time::TimeSinceStart()});
}

// The order matters: the old state stops, the switch is recorded and announced, and only then does
// the pointer move. Listeners receive the new state as the argument, while GetCurrentState still
// returns the old one. Start comes last, so when it triggers a nested switch, nothing here
// overwrites the result.
void PlayerSystem::SwitchStateTo(BaseState& next, const IDataProvider* data) {
    if (currentState) currentState->Stop();
    Remember(next);
    OnStateChanged.Raise(next);
    // Current before Start, so that a state switching on from its own Start (idle in the air) wins.
    currentState = &next;
    next.Start(data);
}

// Changes the current state without calling Stop on the old one or Start on the new one; use it
// only where neither is wanted. Listeners are again told before the pointer moves.
void PlayerSystem::SwitchState(BaseState& state) {
    Remember(state);
    OnStateChanged.Raise(state);
    currentState = &state;
}

// The call goes to the state that is current on entry. If that state switches during its update,
// the new one has been started but gets its first LogicUpdate on the next call.
void PlayerSystem::LogicUpdate() {
    if (currentState) currentState->LogicUpdate();
}

void PlayerSystem::LogicLateUpdate() {
    if (currentState) currentState->LogicLateUpdate();
}

void PlayerSystem::FinishLogic() {
    if (currentState) currentState->FinishLogic();
}

// Transitions hold references to the states, so they are disposed and destroyed first. The current
// pointer is reset because it would otherwise point at a destroyed state. The current state gets
// Dispose here, not Stop.
void PlayerSystem::DisposeAll() {
    for (auto& t : transitions) t->Dispose();
    for (auto& s : allStates) s->Dispose();
    transitions.clear();
    allStates.clear();
    currentState = nullptr;
}

void PlayerSystem::OnDestroy() { DisposeAll(); }

}  // namespace game

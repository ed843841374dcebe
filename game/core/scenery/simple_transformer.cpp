/*
 * Moves, turns or scales something along a timed path once a command has switched it on. The base
 * class advances time in FixedUpdate, folds it into a position from 0 to 1 according to the loop
 * type, and hands that to the subclass's PerformTransform. The subclasses pass it through Blend
 * and interpolate between start and end. Other senders can be told when a run starts, stops or
 * turns round, and a Platform takes part when the translator moves its body.
 */
#include "game/core/scenery/simple_transformer.h"

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/content/fields.h"
#include "engine/content/handlers.h"
#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "game/core/scenery/send_game_command.h"
#include "game/level/platform.h"

namespace game {

ENGINE_REGISTER_COMPONENT(SimpleRotator);
ENGINE_REGISTER_COMPONENT(SimpleScaler);
ENGINE_REGISTER_COMPONENT(SimpleTranslator);

void SimpleTransformer::Reflect(engine::Fields& f) {
    GameCommandHandler::Reflect(f);
    f("loopType", loopType)("duration", duration)("accelCurve", accelCurve)("accelCurveBack", accelCurveBack)(
        "activate", activate)("OnStartCommand", OnStartCommand)("OnStopCommand", OnStopCommand)(
        "OnLoopChanged", OnLoopChanged)("onStartAudio", onStartAudio)("onEndAudio", onEndAudio)("time", time)(
        "position", position)("direction", direction)("timePingPong", timePingPong)("m_Platform", m_Platform);
}

// The base Awake has to run, since it joins the command receiver; without it no command from there
// would start the mover. The platform is searched for only when content named none.
void SimpleTransformer::Awake() {
    GameCommandHandler::Awake();
    if (!m_Platform) m_Platform = GetComponentInChildren<Platform>(true);
}

// time is not reset, so a mover paused by clearing activate, as SendGameCommand::Exit does, goes
// on from where it stood.
void SimpleTransformer::PerformInteraction() {
    activate = true;
    if (SendGameCommand* start = OnStartCommand.Get()) start->Send();
    if (engine::AudioSource* audio = onStartAudio.Get()) audio->Play();
}

void SimpleTransformer::FixedUpdate() {
    if (!activate) return;
    // A zero duration finishes the run in one step instead of dividing by zero.
    const float runs = duration > 0 ? engine::Time::DeltaTime() / duration : 1;
    // time counts passes along the path, not seconds: with duration 2 and a step of 0.02 it grows
    // by 0.01, so a pass takes about 100 steps.
    time += direction * runs;
    switch (loopType) {
        // At the end the component disables itself so that no further steps run, but the case
        // breaks instead of returning: the PerformTransform after the switch still places the
        // object exactly at the end.
        case LoopType::Once:
            position = engine::Math::Clamp01(time);
            if (position >= 1) {
                SetEnabled(false);
                if (SendGameCommand* stop = OnStopCommand.Get()) stop->Send();
                direction = -direction;
            }
            break;
        case LoopType::PingPong:
            // Runs forward and then back: a time of 1.25 gives position 0.75, where Repeat below
            // would jump to the start and give 0.25.
            position = engine::Math::PingPong(time, 1);
            break;
        case LoopType::PingPongBack:
            position = engine::Math::PingPong(time, 1);
            // timePingPong holds the last whole pass, so the command goes out once at each turn.
            // At time 1.004 with timePingPong 0 it is sent and the mark becomes 1; the next is due
            // at 2. Rounding down keeps the overshoot from shifting later turns.
            if (engine::Math::Clamp01(time - timePingPong) >= 1) {
                if (SendGameCommand* loop = OnLoopChanged.Get()) loop->Send();
                timePingPong = std::floor(time);
            }
            break;
        case LoopType::Repeat:
            position = engine::Math::Repeat(time, 1);
            break;
    }
    PerformTransform(position);
}

void SimpleRotator::Reflect(engine::Fields& f) {
    SimpleTransformer::Reflect(f);
    f("axis", axis)("start", start)("end", end);
}

void SimpleRotator::PerformTransform(float p) {
    // Replaces the whole local rotation with an angle about axis; any other rotation the object
    // needs belongs on its parent.
    GetTransform().SetLocalRotation(engine::Math::AngleAxis(engine::Math::Lerp(start, end, Blend(p)), axis));
}

void SimpleScaler::Reflect(engine::Fields& f) {
    SimpleTransformer::Reflect(f);
    f("transform", transform)("start", start)("end", end);
}

void SimpleScaler::PerformTransform(float p) {
    // Only x is interpolated; y and z are set to 1 on every step.
    if (engine::Entity* e = transform.Get()) e->GetTransform().SetLocalScale({engine::Math::Lerp(start, end, Blend(p)), 1, 1});
}

void SimpleTranslator::Reflect(engine::Fields& f) {
    SimpleTransformer::Reflect(f);
    f("rigidbody", rigidbody)("start", start)("end", end);
}

void SimpleTranslator::PerformTransform(float p) {
    engine::Rigidbody* body = rigidbody.Get();
    if (!body) return;
    // start and end are points in this entity's space, so the path follows the entity when it
    // moves or turns. The clamp holds the body between them even if Blend leaves the range 0 to 1.
    const engine::Vec3 target =
        GetTransform().TransformPoint(engine::Math::Lerp(start, end, engine::Math::Clamp01(Blend(p))));
    // Read before the move, so that target - before is this step's displacement. The platform
    // passes it to the character: a body at x 2.0 with its target at 2.1 carries it by 0.1.
    const engine::Vec3 before = body->Position();
    body->MovePosition(target);
    if (Platform* platform = m_Platform.Get()) platform->MoveCharacterController(target - before);
}

void SimpleTranslator::CheckContent(engine::ContentCheck& check) const {
    // The path is in this entity's space; moving this entity itself would drag the path along.
    if (const engine::Rigidbody* body = rigidbody.Get(); body && &body->GetEntity() == &GetEntity())
        check.Error("rigidbody", "is on the mover's own entity; put the moved body on a child");
}

}  // namespace game

#pragma once
// Authored movers started by a game command: each physics step advances a run clock and hands the
// run's progress to its kind, which rotates, scales or translates something. Once runs a single
// time and switches itself off; the looping kinds run until stopped (SendGameCommand::Exit) or
// destroyed with their level.
#include "engine/content/curve.h"
#include "engine/content/enum.h"
#include "engine/core/math.h"
#include "game/core/scenery/game_command_handler.h"

namespace engine {
class AudioSource;
class Rigidbody;
}  // namespace engine

namespace game {

class Platform;
class SendGameCommand;

ENGINE_ENUM(LoopType, Once = 0, PingPong = 1, PingPongBack = 2, Repeat = 3)

class SimpleTransformer : public GameCommandHandler {
public:
    void Reflect(engine::Fields& f) override;

    LoopType loopType = LoopType::Once;
    float duration = 1;  // seconds per run
    // Progress of the run (0..1) to the blend the kind applies; linear unless authored.
    engine::AnimationCurve accelCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    engine::AnimationCurve accelCurveBack = engine::AnimationCurve::Linear(0, 0, 1, 1);  // not applied
    bool activate = false;
    engine::Ref<SendGameCommand> OnStartCommand, OnStopCommand, OnLoopChanged;
    engine::Ref<engine::AudioSource> onStartAudio, onEndAudio;  // the end sound is not played
    float time = 0;       // run clock, in runs
    float position = 0;   // progress handed to the kind
    float direction = 1;
    float timePingPong = 0;
    engine::Ref<Platform> m_Platform;

    void PerformInteraction() override;
    virtual void PerformTransform(float p) = 0;

protected:
    void Awake() override;
    void FixedUpdate() override;
    float Blend(float p) const { return accelCurve.Evaluate(p); }
};

class SimpleRotator : public SimpleTransformer {
public:
    void Reflect(engine::Fields& f) override;
    void PerformTransform(float p) override;

    engine::Vec3 axis{0, 0, 1};
    float start = 0, end = 90;  // degrees
};

class SimpleScaler : public SimpleTransformer {
public:
    void Reflect(engine::Fields& f) override;
    void PerformTransform(float p) override;

    engine::Ref<engine::Entity> transform;  // the scaled object
    float start = 0, end = 1;
};

class SimpleTranslator : public SimpleTransformer {
public:
    void Reflect(engine::Fields& f) override;
    void PerformTransform(float p) override;

    engine::Ref<engine::Rigidbody> rigidbody;  // the moved body, below this entity
    engine::Vec3 start{0, 0, -1}, end{0, 0, 1};  // in this entity's own space

protected:
    void CheckContent(engine::ContentCheck& check) const override;
};

}  // namespace game

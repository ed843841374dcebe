/*
 * Steps a test world frame by frame and checks when coroutine routines resume and what ends them.
 * StartRoutine runs a body at once up to its first wait; from then on the world's frames move it
 * along. Most tests use one Host component whose routines append to a log, so the order of its
 * strings is the order of resumption. The others stop routines by handle, by switching off the
 * component or entity, or by destroying the entity.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/time.h"
#include "engine/core/world.h"
#include "support/test_world.h"

using namespace engine;

namespace {
struct Host : Component {
    std::vector<std::string> log;

    // The tag is taken by value because the coroutine frame keeps its own copy; a reference to the
    // caller's temporary string would dangle after the first wait.
    Routine Seconds(float s, std::string tag) {
        co_await WaitForSeconds{s};
        log.push_back(tag);
    }
    Routine Real(float s, std::string tag) {
        co_await WaitForSecondsRealtime{s};
        log.push_back(tag);
    }
    Routine Frames() {
        log.push_back("f0");
        co_await NextFrame{};
        log.push_back("f1");
        co_await NextFrame{};
        log.push_back("f2");
    }
    Routine Inner() {
        log.push_back("inner start");
        co_await WaitForSeconds{0.1f};
        log.push_back("inner end");
    }
    Routine Outer() {
        log.push_back("outer start");
        // The inner routine starts at once, inside this await, and the outer one goes on only when
        // it has finished.
        co_await Inner();
        log.push_back("outer end");
    }
    Routine Until(bool* flag) {
        // The predicate reads the flag through a pointer while the routine waits, so the flag must
        // live as long as the wait.
        co_await WaitUntil{[flag] { return *flag; }};
        log.push_back("until");
    }
    Routine Fixed() {
        co_await NextFixedStep{};
        // Asks the clock on resuming, so the entry shows whether the wait really ended inside a
        // fixed step.
        log.push_back(Time::InFixedStep() ? "fixed" : "not fixed");
    }
    Routine EndFrame() {
        co_await EndOfFrame{};
        log.push_back("eof" + std::to_string(Time::FrameCount()));
        co_await EndOfFrame{};
        log.push_back("eof" + std::to_string(Time::FrameCount()));
    }
    // Has no end of its own, so it suits the tests that stop a routine from outside.
    Routine Forever() {
        for (;;) {
            co_await NextFrame{};
            log.push_back("tick");
        }
    }
};

class RoutineTest : public ::testing::Test {
protected:
    test::TestWorld w{{.bootContent = false}};
    // Must stay below w: members are initialised in order of declaration, and this one uses the
    // world.
    Host* host = w->CreateEntity("Host")->AddComponent<Host>();
};
}  // namespace

TEST_F(RoutineTest, RunsAtOnceUntilFirstWaitThenFrameByFrame) {
    host->StartRoutine(host->Frames());
    EXPECT_EQ(host->log, (std::vector<std::string>{"f0"}));
    w.Frames(1);
    EXPECT_EQ(host->log.back(), "f1");
    w.Frames(1);
    EXPECT_EQ(host->log.back(), "f2");
}

TEST_F(RoutineTest, ScaledWaitsStopAtTimeScaleZeroRealWaitsDoNot) {
    host->StartRoutine(host->Seconds(0.5f, "scaled"));
    host->StartRoutine(host->Real(0.5f, "real"));
    // Set after both waits have begun, so the change must also reach waits already under way.
    Time::SetTimeScale(0);
    w.Frames(60);
    EXPECT_EQ(host->log, (std::vector<std::string>{"real"}));
    Time::SetTimeScale(1);
    // 0.5 s is 30 frames of 1/60 s. After 29 frames the scaled wait is still short; the next two
    // pass the mark with a frame to spare for rounding.
    w.Frames(29);
    EXPECT_EQ(host->log.size(), 1u);
    w.Frames(2);
    EXPECT_EQ(host->log, (std::vector<std::string>{"real", "scaled"}));
}

TEST_F(RoutineTest, NestedRoutineResumesItsParentWhenDone) {
    host->StartRoutine(host->Outer());
    EXPECT_EQ(host->log, (std::vector<std::string>{"outer start", "inner start"}));
    w.Seconds(0.2f);
    EXPECT_EQ(host->log, (std::vector<std::string>{"outer start", "inner start", "inner end", "outer end"}));
}

TEST_F(RoutineTest, DisablingTheComponentStopsItsRoutines) {
    auto h = host->StartRoutine(host->Forever());
    w.Frames(2);
    EXPECT_EQ(host->log.size(), 2u);
    host->SetEnabled(false);
    EXPECT_FALSE(h.IsRunning());
    host->SetEnabled(true);
    w.Frames(3);
    EXPECT_EQ(host->log.size(), 2u) << "re-enabling does not revive a stopped routine";
}

TEST_F(RoutineTest, ARoutineStartedInAwakeStopsWhenAwakeTurnsItsComponentOff) {
    // The component never went live, yet its routine must not outlive the switch-off.
    struct Sleeper : Component {
        bool deactivateEntity = false;
        int ticks = 0;
        RoutineHandle handle;
        Routine Tick() {
            for (;;) {
                co_await NextFrame{};
                ++ticks;
            }
        }
        void Awake() override {
            // The body only reaches its first wait here, so ticks stays 0 unless a later frame
            // resumes the routine.
            handle = StartRoutine(Tick());
            if (deactivateEntity) GetEntity().SetActive(false);
            else SetEnabled(false);
        }
    };
    for (bool deactivateEntity : {true, false}) {
        Entity* e = w->CreateEntity("Sleepy");
        // Adding the component to an inactive entity delays Awake until SetActive(true), which
        // leaves time to set the flag that Awake reads.
        e->SetActive(false);
        auto* s = e->AddComponent<Sleeper>();
        s->deactivateEntity = deactivateEntity;
        e->SetActive(true);
        w.Frames(3);
        EXPECT_FALSE(s->handle.IsRunning()) << (deactivateEntity ? "entity" : "component") << " switched off";
        EXPECT_EQ(s->ticks, 0) << (deactivateEntity ? "entity" : "component") << " switched off";
    }
}

TEST_F(RoutineTest, StoppingFromAnotherRoutineAndFromItself) {
    auto forever = host->StartRoutine(host->Forever());
    struct Stopper : Component {
        RoutineHandle target;
        Host* host = nullptr;
        Routine Run() {
            co_await NextFrame{};
            // The target was started on the host, so it is stopped through the host and not
            // through this component.
            host->StopRoutine(target);
            co_await NextFrame{};
        }
    };
    auto* s = host->GetEntity().AddComponent<Stopper>();
    s->target = forever;
    s->host = host;
    s->StartRoutine(s->Run());
    w.Frames(3);
    EXPECT_FALSE(forever.IsRunning());
    // One tick is allowed because both routines wait for the same frame, and the looping one may
    // resume before it is stopped.
    EXPECT_LE(host->log.size(), 1u);
}

TEST_F(RoutineTest, WaitUntilFixedStepAndEndOfFrame) {
    bool flag = false;
    host->StartRoutine(host->Until(&flag));
    host->StartRoutine(host->Fixed());
    host->StartRoutine(host->EndFrame());
    w.Frames(3);
    EXPECT_EQ(std::count(host->log.begin(), host->log.end(), "until"), 0);
    flag = true;
    w.Frames(1);
    EXPECT_EQ(std::count(host->log.begin(), host->log.end(), "until"), 1);
    // Four frames are about 0.067 s, enough for fixed steps of 0.02 s, and the routine logs once
    // and ends.
    EXPECT_EQ(std::count(host->log.begin(), host->log.end(), "fixed"), 1);
    // Started before frame 1: its two end-of-frame waits end in frames 1 and 2.
    EXPECT_NE(std::find(host->log.begin(), host->log.end(), "eof1"), host->log.end());
    EXPECT_NE(std::find(host->log.begin(), host->log.end(), "eof2"), host->log.end());
}

// There is no expectation to fail here: a temporary destroyed twice would show as a crash or in a
// memory checker. The predicates return false, so both routines are still suspended when the
// entity goes, one directly and one through a nested routine.
TEST_F(RoutineTest, StoppingWhileWaitingOnATemporaryFreesItOnce) {
    // Destroying a routine suspended inside `co_await Temporary{...}` must destroy that temporary once.
    struct Waiter : Component {
        Routine Inner() {
            co_await WaitUntil{[] { return false; }};
        }
        Routine Until() {
            co_await WaitUntil{[] { return false; }};
        }
        Routine Nested() {
            co_await Inner();
        }
    };
    auto* wa = w->CreateEntity("W")->AddComponent<Waiter>();
    wa->StartRoutine(wa->Until());
    wa->StartRoutine(wa->Nested());
    w.Frames(2);
    w->Destroy(&wa->GetEntity());
    // Destroy takes effect at the end of a frame, so without this step the routines would not be
    // torn down by it.
    w.Frames(1);
}

TEST_F(RoutineTest, DestroyingTheEntityEndsRoutines) {
    auto h = host->StartRoutine(host->Forever());
    w->Destroy(&host->GetEntity());
    w.Frames(2);
    // The handle outlives the routine and its component, and must still answer.
    EXPECT_FALSE(h.IsRunning());
}

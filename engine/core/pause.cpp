/*
 * Keeps the pause reasons as bits and stops the game clock while at least one is set. The free
 * functions forward to the current world's system and do nothing without one.
 */
#include "engine/core/pause.h"

#include "engine/core/time.h"
#include "engine/core/world.h"

namespace engine {

ENGINE_REGISTER_SYSTEM(PauseSystem);

void PauseSystem::Set(PauseReason reason, bool on) {
    unsigned before = reasons_;
    if (on) reasons_ |= static_cast<unsigned>(reason);
    else reasons_ &= ~static_cast<unsigned>(reason);
    // Only the first reason set and the last one cleared go further, so a second reason cannot
    // save the already zeroed scale.
    if ((before != 0) == (reasons_ != 0)) return;
    World::Clock& clock = GetWorld().GetClock();
    if (reasons_ != 0) {
        savedScale_ = clock.timeScale;
        clock.timeScale = 0;
    } else if (clock.timeScale == 0) {
        clock.timeScale = savedScale_;
    }
    changed.Raise(reasons_ != 0);
}

namespace Pause {
namespace {
PauseSystem* Current() {
    World* w = World::Current();
    return w ? w->GetSystem<PauseSystem>() : nullptr;
}
}  // namespace
void Set(PauseReason reason, bool on) {
    if (auto* p = Current()) p->Set(reason, on);
}
bool IsPaused() {
    auto* p = Current();
    return p && p->Paused();
}
bool Has(PauseReason reason) {
    auto* p = Current();
    return p && p->Has(reason);
}
}  // namespace Pause

}  // namespace engine

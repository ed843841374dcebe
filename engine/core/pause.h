#pragma once
// The engine's pause: while any reason holds (the window lost the focus or was minimised, the game
// paused itself) the game clock stands still (time scale 0) and sound is held. Real time goes on, so
// what runs on it (interface animations, a pause panel) keeps working. On resume the time scale in
// force before the pause comes back, unless something set another one meanwhile.
#include "engine/core/event.h"
#include "engine/core/system.h"

namespace engine {

enum class PauseReason : unsigned { Focus = 1u, Minimized = 2u, Game = 4u };

class PauseSystem : public System {
public:
    explicit PauseSystem(World&) {}
    void Set(PauseReason reason, bool on);
    bool Paused() const { return reasons_ != 0; }
    bool Has(PauseReason reason) const { return (reasons_ & static_cast<unsigned>(reason)) != 0; }
    Event<bool> changed;  // true when the pause begins, false when it ends

private:
    unsigned reasons_ = 0;
    float savedScale_ = 1;
};

// Shorthands for the current world's pause (no world: nothing happens, nothing is paused).
namespace Pause {
void Set(PauseReason reason, bool on);
bool IsPaused();
bool Has(PauseReason reason);
}  // namespace Pause

}  // namespace engine

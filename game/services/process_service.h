#pragma once
// The rule of the services that live for the whole process (the ad component, the analytics
// sender, the banner counter, ...): the first instance stays and is kept across scene loads; a
// later one, brought by another scene, removes its own entity at once.
//
//   void Awake() override {
//       if (!KeepForProcess(*this, ClaimInstance(this))) return;
//       ...
//   }
#include "engine/core/component.h"

namespace game {

// `claimed`: `self` holds its singleton slot. Returns it.
bool KeepForProcess(engine::Component& self, bool claimed);

}  // namespace game

#pragma once
// The --state-out snapshot: one JSON object built at the end of a run. Layers and game subsystems
// add their own sections ("prefs", "panels", "player", ...) by name.
#include <functional>
#include <string>

#include "engine/content/fields.h"

namespace engine::StateDump {
// A later registration under the same name replaces the earlier one.
void AddSection(const std::string& name, std::function<Json()> build);
void RemoveSection(const std::string& name);
// Every section, plus "frame", "time" and "scenes" of the current world.
Json Build();
}  // namespace engine::StateDump

/*
 * Builds one JSON object from the current world's clock and scene names and from named callbacks,
 * which run only when Build is called.
 */
#include "engine/content/state_dump.h"

#include <map>

#include "engine/content/json.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"

namespace engine::StateDump {
namespace {
std::map<std::string, std::function<Json()>>& Sections() {
    static std::map<std::string, std::function<Json()>> s;
    return s;
}
}  // namespace

void AddSection(const std::string& name, std::function<Json()> build) { Sections()[name] = std::move(build); }
void RemoveSection(const std::string& name) { Sections().erase(name); }

Json Build() {
    Json out = Json::object();
    // Without a world these three keys are absent.
    if (World* w = World::Current()) {
        out["frame"] = w->GetClock().frameCount;
        out["time"] = w->GetClock().time;
        Json scenes = Json::array();
        for (Scene* s : w->LoadedScenes()) scenes.push_back(s->Name());
        out["scenes"] = scenes;
    }
    // Runs last, so a section called "time" replaces the world's value.
    for (auto& [name, build] : Sections()) out[name] = build();
    return out;
}
}  // namespace engine::StateDump

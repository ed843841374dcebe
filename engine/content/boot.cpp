/*
 * Reads the two optional project files and hands their contents to the layer table and the world,
 * then installs the callback that fills a scene from its JSON file. The asset root is set first
 * because the lookups that follow resolve against it. A bad file stops the boot at that point,
 * with earlier steps already applied and no scene builder installed.
 */
#include "engine/content/boot.h"

#include "engine/content/assets.h"
#include "engine/content/json.h"
#include "engine/content/template.h"
#include "engine/core/layers.h"
#include "engine/core/world.h"

namespace engine {

bool BootContent(World& world, std::string* error) {
    Assets::SetRoot(world.Options().assetsDir);
    std::string err;
    if (Assets::Exists("physics.json")) {
        auto physics = Assets::LoadJson("physics.json", &err);
        if (!physics) {
            if (error) *error = err;
            return false;
        }
        auto layers = physics->find("layers");
        if (layers != physics->end()) {
            if (!layers->is_array() || layers->size() > 32) {
                if (error) *error = "physics.json: /layers: expected an array of at most 32 layer names";
                return false;
            }
            std::vector<std::string> names;
            // A name's position in the array is its layer index, so a non-string entry becomes an
            // empty name instead of being skipped, which would shift the later layers.
            for (auto& n : *layers) names.push_back(n.is_string() ? n.get<std::string>() : std::string());
            Layers::SetNames(names);
        }
    }
    if (Assets::Exists("build.json")) {
        auto build = Assets::LoadJson("build.json", &err);
        if (!build) {
            if (error) *error = err;
            return false;
        }
        auto scenes = build->find("scenes");
        if (scenes == build->end() || !scenes->is_array()) {
            if (error) *error = "build.json: /scenes: expected an array of scene paths";
            return false;
        }
        std::vector<std::string> list;
        for (auto& s : *scenes) list.push_back(s.is_string() ? s.get<std::string>() : std::string());
        world.SetBuildList(std::move(list));
    }
    // Captures nothing, so it does not depend on this call's locals when the world runs it later.
    world.SetSceneBuilder([](Scene& scene, std::string* e) {
        auto doc = Assets::LoadJson(scene.Path(), e);
        if (!doc) return false;
        auto type = doc->find("type");
        if (type == doc->end() || *type != "Scene") {
            if (e) *e = scene.Path() + ": /type: not a scene";
            return false;
        }
        return BuildSceneEntities(scene, *doc, scene.Path(), e);
    });
    return true;
}

}  // namespace engine

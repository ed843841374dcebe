#pragma once
// Templates: authored entity trees. An entity node:
//   { "name": "Pane", "tag": "Respawn", "layer": "Road", "active": true,
//     "transform": { "position": [x,y,z], "rotation": [ex,ey,ez], "scale": [x,y,z] | s },
//     "components": [ { "type": "BoxCollider", "enabled": true, ...fields } ],
//     "children": [ node, ... ] }
// A node may instead be a nested template with overrides:
//   { "template": "templates/road_tile.json", "name": ..., "transform": ..., "active": ...,
//     "components": [ ...merged into the nested root's component of the same type, else added ],
//     "children": [ ...added ], "overrides": { "Child/Path": { "active":.., "transform":..,
//     "components": [..] } } }
// References {"ref": "Child/Path#Type"} are relative to the template root; "." is the entity holding
// the field and "./Child" is below it.
#include <memory>
#include <string>

#include "engine/content/fields.h"
#include "engine/core/entity.h"
#include "engine/core/math.h"

namespace engine {

class Entity;
struct EntityBuilder;

class Template {
public:
    // Parses and validates the whole tree (nested templates and references included).
    static std::shared_ptr<Template> Create(const std::string& path, const Json& document, std::string* error);

    const std::string& Path() const { return path_; }
    const Json& Root() const { return *root_; }
    const std::string& RootName() const;

private:
    friend struct EntityBuilder;
    std::string path_;
    std::shared_ptr<const Json> root_;  // shared, so that the header need not know the JSON type
    // The tree that validation built, handed to the first build instead of reading it all again
    // (a nested template's first use is the validation of the template around it).
    mutable std::unique_ptr<Entity> spare_;
};

// Builds an entity tree from a template without placing it anywhere (no lifecycle calls yet).
// Null (and `error` set) when the content is bad.
std::unique_ptr<Entity> BuildTemplate(const Template& t, std::string* error);

// The root entity alone, as building would make it (nested template roots and their overrides of
// its components merged the same way), without children; references stay unset. For reading what
// a template declares on its root without building it:
//
//   int id = -1;
//   engine::ReadRootComponent<Panel>(*panelTemplate, [&](const Panel& p) { id = p.Id(); });
//   engine::ReadRootComponent<SegmentLevel>(*segment, [&](const SegmentLevel& s) { info = s.Info(); });
std::unique_ptr<Entity> BuildTemplateRoot(const Template& t, std::string* error = nullptr);
// Calls `read` with the root's first component that is a C; false when there is none (or the
// content is bad).
template <class C, class F>
bool ReadRootComponent(const Template& t, F&& read) {
    auto root = BuildTemplateRoot(t);
    C* c = root ? root->template GetComponent<C>() : nullptr;
    if (!c) return false;
    read(static_cast<const C&>(*c));
    return true;
}

// Creates an instance in the active scene (or under `parent`) and runs Awake/OnEnable.
// With a position and rotation they are the instance's world placement.
Entity* Instantiate(const Template& t, Entity* parent = nullptr);
Entity* Instantiate(const Template& t, const Vec3& position, const Quat& rotation, Entity* parent = nullptr);
Entity* Instantiate(const std::string& templatePath, Entity* parent = nullptr);

// Builds every root entity of a scene document into `scene` (the scene builder of the world).
// With `place` false the entities are only built and checked, then dropped.
class Scene;
bool BuildSceneEntities(Scene& scene, const Json& document, const std::string& path, std::string* error,
                        bool place = true);

// Serialises a live entity tree back to the node format (inspection, tests).
Json DumpEntity(const Entity& e);

}  // namespace engine

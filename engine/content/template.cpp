/*
 * Turns template and scene documents into entity trees, and trees back into JSON. BuildNode
 * creates an entity or builds a nested template, ApplyPatch writes the node's fields onto it, and
 * references met on the way are queued in a Scope and resolved once the whole tree exists. Errors
 * gather in a ReadContext, and a build with an error yields no tree. Template::Create builds once
 * to validate and keeps that tree as the spare for the first instance. Instantiate and
 * BuildSceneEntities hand finished trees to the World.
 */
#include "engine/content/template.h"

#include "engine/content/assets.h"
#include "engine/content/handlers.h"
#include "engine/content/json.h"
#include "engine/content/registry.h"
#include "engine/core/component.h"
#include "engine/core/entity.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

// Builds entity trees before they are placed in a world (no lifecycle calls happen here).
struct EntityBuilder {
    struct PendingRef {
        // The entity whose component holds the reference; paths starting with "./" are searched
        // from here. The pointer stays good while the tree is assembled, because entities are
        // moved by unique_ptr and keep their address.
        Entity* holder;
        RefRequest request;
    };
    // One template or one scene: the place its references are resolved against.
    struct Scope {
        // Null for a scene, which is how Resolve tells the two kinds of lookup apart.
        Entity* root = nullptr;              // templates
        std::vector<Entity*> sceneRoots;     // scenes
        // Queued rather than resolved at once, since a reference may name an entity that comes
        // later in the document.
        std::vector<PendingRef> refs;
        std::vector<std::pair<Component*, std::string>> touched;  // built or patched here, with its path
    };

    ReadContext& ctx;
    int depth = 0;
    bool rootOnly = false;  // the root entity and its components only: no children, no references
    bool checking = false;  // component checks follow, so remember where each component was written

    // Links both directions by hand. The child's local transform is left as it is and now counts
    // relative to the parent.
    static void AttachChild(Entity& parent, std::unique_ptr<Entity> child) {
        child->transform_.parent_ = &parent.transform_;
        parent.transform_.children_.push_back(std::move(child));
    }

    // Only the keys present are changed, so an override with just a "position" keeps the rotation
    // and scale of the nested template. Each vector starts as a copy of the current value, so
    // whatever the codec does not write keeps its value too.
    void ReadTransform(const Json& j, Entity& e) {
        PathScope s(ctx, "transform");
        if (!j.is_object()) {
            ctx.Error("expected an object");
            return;
        }
        Transform& t = e.transform_;
        for (auto it = j.begin(); it != j.end(); ++it) {
            PathScope f(ctx, it.key());
            if (it.key() == "position") {
                Vec3 p = t.localPosition_;
                FieldCodec<Vec3>::Read(*it, p, ctx);
                t.localPosition_ = p;
            } else if (it.key() == "rotation") {
                Quat q = t.localRotation_;
                FieldCodec<Quat>::Read(*it, q, ctx);
                t.localRotation_ = q;
            } else if (it.key() == "scale") {
                if (it->is_number()) {
                    // A single number scales evenly: 2 becomes {2, 2, 2}.
                    float k = it->get<float>();
                    t.localScale_ = {k, k, k};
                } else {
                    Vec3 sc = t.localScale_;
                    FieldCodec<Vec3>::Read(*it, sc, ctx);
                    t.localScale_ = sc;
                }
            } else {
                ctx.Error("unknown field");
            }
        }
        // The local values were written straight to the members, so the flag is raised by hand.
        t.dirty_ = true;
    }

    // Accepts a known layer name or an integer from 0 to 31. A float such as 3.0 is refused, and
    // on an error the entity keeps its layer.
    void ReadLayer(const Json& j, Entity& e) {
        PathScope s(ctx, "layer");
        if (j.is_string()) {
            int l = Layers::NameToLayer(j.get<std::string>());
            if (l < 0) ctx.Error("unknown layer \"" + j.get<std::string>() + "\"");
            else e.layer_ = l;
        } else if (j.is_number_integer() && j.get<int>() >= 0 && j.get<int>() <= 31) {
            e.layer_ = j.get<int>();
        } else {
            ctx.Error("expected a layer name or a number 0..31");
        }
    }

    // Reads one component description into `existing` (an override) or into a new component.
    void ReadComponent(const Json& j, Entity& e, Scope& scope, Component* existing) {
        if (!j.is_object()) {
            ctx.Error(std::string("expected a component object, got ") + JsonTypeName(j));
            return;
        }
        auto typeIt = j.find("type");
        if (typeIt == j.end() || !typeIt->is_string()) {
            ctx.Error("a component needs a \"type\"");
            return;
        }
        std::string type = typeIt->get<std::string>();
        Component* c = existing;
        // Owns a new component until it has been read; the entity gets it only at the end.
        std::unique_ptr<Component> created;
        if (!c) {
            const ComponentType* ct = Registry::Get().FindComponent(type);
            if (!ct) {
                PathScope s(ctx, "type");
                ctx.Error("unknown component type \"" + type + "\"");
                return;
            }
            created = ct->create();
            // The owner is set before Reflect runs on the component.
            created->entity_ = &e;
            c = created.get();
        }
        // While Reflect runs, references it meets go to this scope with `e` as their holder. The
        // previous handler is put back afterwards, because the lambda refers to locals of the
        // callers and must not outlive them.
        auto previous = ctx.onRef;
        ctx.onRef = [&scope, &e](RefRequest r) { scope.refs.push_back({&e, std::move(r)}); };
        Fields f(ctx, j);
        c->Reflect(f);
        // These two keys are read here and not by Reflect, so they have to be named as known.
        f.CheckUnknown({"type", "enabled"});
        ctx.onRef = previous;
        if (auto en = j.find("enabled"); en != j.end()) {
            PathScope s(ctx, "enabled");
            FieldCodec<bool>::Read(*en, c->enabled_, ctx);
        }
        // Taken while the caller's path scopes are still in place, so a later check can report
        // where the component was written.
        if (checking) scope.touched.emplace_back(c, ctx.JsonPath());
        if (created) e.components_.push_back(std::move(created));
    }

    // With mergeByType, an entry patches the first component of its type that no earlier entry has
    // used; otherwise it adds a new one. If the entity has one A and the list is [A, A], the first
    // entry patches the existing A and the second adds another A.
    void ReadComponents(const Json& j, Entity& e, Scope& scope, bool mergeByType) {
        PathScope s(ctx, "components");
        if (!j.is_array()) {
            ctx.Error("expected an array");
            return;
        }
        // Components already used by an entry of this list, whether patched or added.
        std::vector<Component*> merged;
        for (std::size_t i = 0; i < j.size(); ++i) {
            PathScope si(ctx, std::to_string(i));
            Component* target = nullptr;
            if (mergeByType && j[i].is_object() && j[i].contains("type") && j[i]["type"].is_string()) {
                std::string type = j[i]["type"].get<std::string>();
                for (auto& c : e.components_)
                    if (c->TypeName() == type && std::find(merged.begin(), merged.end(), c.get()) == merged.end()) {
                        target = c.get();
                        break;
                    }
                if (target) merged.push_back(target);
            }
            // An entry that fails adds nothing, so comparing the count shows whether there is a
            // new component to remember.
            const std::size_t before = e.components_.size();
            ReadComponent(j[i], e, scope, target);
            // A component this list adds is not a target for a later entry of the same type: one
            // node may carry two components of a type.
            if (e.components_.size() > before) merged.push_back(e.components_.back().get());
        }
    }

    // Children are appended to those the entity already has; they are not matched by name. A child
    // that fails is skipped and its siblings are still read, so one pass can report several
    // errors.
    void ReadChildren(const Json& j, Entity& e, Scope& scope) {
        PathScope s(ctx, "children");
        if (!j.is_array()) {
            ctx.Error("expected an array");
            return;
        }
        for (std::size_t i = 0; i < j.size(); ++i) {
            PathScope si(ctx, std::to_string(i));
            if (auto child = BuildNode(j[i], scope)) AttachChild(e, std::move(child));
        }
    }

    // Applies name/tag/layer/active/transform/components/children from `j` onto an existing entity.
    // Only a node may name a template and its overrides; an override body may not.
    void ApplyPatch(const Json& j, Entity& e, Scope& scope, bool allowName, bool isNode = true) {
        // Keys that are absent leave the entity as it is, which lets the same code fill a new
        // entity and patch an instance of a nested template.
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            if (k == "name" && allowName) {
                PathScope s(ctx, k);
                FieldCodec<std::string>::Read(*it, e.name_, ctx);
            } else if (k == "tag") {
                PathScope s(ctx, k);
                FieldCodec<std::string>::Read(*it, e.tag_, ctx);
            } else if (k == "layer") {
                ReadLayer(*it, e);
            } else if (k == "active") {
                PathScope s(ctx, k);
                FieldCodec<bool>::Read(*it, e.activeSelf_, ctx);
            } else if (k == "transform") {
                ReadTransform(*it, e);
            } else if (k == "components") {
                // Merging makes no difference to the first component of a new entity, but lets a
                // node change the components its nested template brought.
                ReadComponents(*it, e, scope, true);
            } else if (k == "children") {
                // With rootOnly the key is accepted but its content is not read.
                if (!rootOnly) ReadChildren(*it, e, scope);
            } else if (!isNode || (k != "template" && k != "overrides")) {
                // On a node, "template" and "overrides" pass without an error here because
                // BuildNode reads them itself.
                PathScope s(ctx, k);
                ctx.Error("unknown field");
            }
        }
    }

    // Returns null, with the error in ctx, when no entity could be made. An entity may also come
    // back after errors in its fields, so callers have to test ctx.Failed() before using the tree.
    std::unique_ptr<Entity> BuildNode(const Json& j, Scope& scope) {
        if (!j.is_object()) {
            ctx.Error(std::string("expected an entity object, got ") + JsonTypeName(j));
            return nullptr;
        }
        // Up to 64 nodes may be open inside one another; the 65th is refused. The count is taken
        // back on this exit too, since siblings are still read after the error.
        if (++depth > 64) {
            --depth;
            ctx.Error("entities nested too deeply");
            return nullptr;
        }
        std::unique_ptr<Entity> e;
        // The nested template is built whole, in a context and Scope of its own. Its internal
        // references are therefore resolved against its own root before this node patches
        // anything.
        if (auto t = j.find("template"); t != j.end()) {
            PathScope s(ctx, "template");
            std::string path;
            if (detail::ParseAssetPath(*t, ctx, path)) {
                std::string error;
                auto nested = Assets::LoadTemplate(path, &error);
                if (!nested) ctx.Error("cannot load template \"" + path + "\": " + error);
                else e = rootOnly ? BuildRootOnly(*nested, &error) : Build(*nested, &error);
                // The nested build's errors become one error at this node's "template" path.
                if (nested && !e) ctx.Error(error);
            }
        } else {
            // Keeps this name unless the node has a "name" of its own.
            e = std::make_unique<Entity>("Entity");
        }
        if (e) {
            // The node's own fields go first, so the overrides below are looked up in a tree that
            // already has the node's extra children.
            ApplyPatch(j, *e, scope, true);
            if (auto o = j.find("overrides"); o != j.end() && !rootOnly) {
                PathScope s(ctx, "overrides");
                if (!j.contains("template")) ctx.Error("overrides belong to nested templates");
                else if (!o->is_object()) ctx.Error("expected an object of \"Child/Path\": {...}");
                else
                    for (auto it = o->begin(); it != o->end(); ++it) {
                        // The whole key, such as "Body/Arm", is one step of the error path and
                        // also the child path to search for, relative to this node's entity.
                        PathScope si(ctx, it.key());
                        Transform* target = e->transform_.Find(it.key());
                        if (!target) ctx.Error("no child \"" + it.key() + "\" in the nested template");
                        else if (!it->is_object()) ctx.Error("expected an object");
                        else ApplyPatch(*it, target->GetEntity(), scope, true, false);
                    }
            }
        }
        --depth;
        return e;
    }

    // An empty path means the base itself; null means that nothing was found.
    Entity* FindIn(Entity& base, std::string_view path) {
        if (path.empty()) return &base;
        Transform* t = base.transform_.Find(path);
        return t ? &t->GetEntity() : nullptr;
    }

    // Runs after the whole tree is built. A path of "." or "./Arm" starts at the holder. Any other
    // path starts at the template's root, or in a scene at the root entity named by its first
    // part. Each failure is reported and the loop goes on, so all dangling references show up
    // together.
    void Resolve(Scope& scope) {
        for (auto& [holder, r] : scope.refs) {
            Entity* target = nullptr;
            std::string_view path = r.path;
            if (path == "." || path.starts_with("./")) {
                // Both "." and "./" leave an empty rest and so mean the holder; "./Arm" leaves
                // "Arm".
                target = FindIn(*holder, path.size() > 2 ? path.substr(2) : std::string_view{});
            } else {
                // A leading slash is optional: "/Hud/Score" and "Hud/Score" mean the same.
                if (path.starts_with("/")) path.remove_prefix(1);
                if (scope.root) {
                    target = FindIn(*scope.root, path);
                } else {
                    // In a scene "Hud/Score" splits into the root name "Hud" and the rest "Score".
                    // Without a slash the whole path is the root name and the rest is empty, which
                    // gives the root itself.
                    auto slash = path.find('/');
                    auto first = path.substr(0, slash);
                    for (Entity* root : scope.sceneRoots)
                        if (root->name_ == first) {
                            target = FindIn(*root, slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1));
                            // Roots may share a name, so the search goes on until one of them has
                            // the rest of the path.
                            if (target) break;
                        }
                }
            }
            if (!target) {
                // Uses the path stored with the request, because ctx has left the place where the
                // reference was read.
                ctx.ErrorAt(r.jsonPath, "dangling reference \"" + r.path + "\"");
                continue;
            }
            // Stays null when the reference asks for no particular component; otherwise the first
            // one of that type is taken.
            Component* named = nullptr;
            if (!r.componentType.empty()) {
                for (auto& c : target->components_)
                    if (c->TypeName() == r.componentType) {
                        named = c.get();
                        break;
                    }
                if (!named) {
                    ctx.ErrorAt(r.jsonPath, "\"" + r.path + "\" has no " + r.componentType);
                    continue;
                }
            }
            // The field's own setter may refuse the target; it returns the reason, or an empty
            // string on success.
            std::string problem = r.assign(*target, named);
            if (!problem.empty()) ctx.ErrorAt(r.jsonPath, problem);
        }
    }

    // Component checks of everything this scope built or patched (the last patch's path wins).
    void Check(Scope& scope) {
        if (ctx.Failed()) return;  // references may be unresolved
        for (std::size_t i = 0; i < scope.touched.size(); ++i) {
            auto& [component, path] = scope.touched[i];
            // A component is checked once, at its last entry: for touched = [A, B, A] the first A
            // is skipped, then B and the second A are checked.
            bool later = false;
            for (std::size_t k = i + 1; k < scope.touched.size() && !later; ++k)
                later = scope.touched[k].first == component;
            if (later) continue;
            // Errors go into the same context, which the caller tests after Check returns.
            ContentCheck check(ctx.File(), path, [this](const std::string& error) { ctx.Report(error); });
            ComponentEvents::CheckContent(*component, check);
        }
    }

    // An instance's tree: validation's spare while it is there, else read from the document.
    static std::unique_ptr<Entity> Build(const Template& t, std::string* error) {
        // Moving the spare out leaves it null, so the next call reads the document. Each instance
        // thus gets a tree of its own.
        if (t.spare_) return std::move(t.spare_);
        return BuildTemplateTree(t, error);
    }

    // `check`: run the component checks too (validation; instances of a validated template skip them).
    static std::unique_ptr<Entity> BuildTemplateTree(const Template& t, std::string* error, bool check = false) {
        // A fresh context and builder for each build, so errors and the depth count are not mixed
        // with those of an enclosing template.
        ReadContext c(t.Path());
        EntityBuilder b{c};
        b.checking = check;
        Scope scope;
        PathScope s(c, "root");
        auto e = b.BuildNode(t.Root(), scope);
        if (e) {
            // The root has to be set before Resolve, which would otherwise search the empty list
            // of scene roots.
            scope.root = e.get();
            b.Resolve(scope);
            if (check) b.Check(scope);
        }
        // One error is enough to drop the whole tree; the caller gets the collected text instead.
        if (c.Failed()) {
            if (error) *error = c.ErrorText();
            return nullptr;
        }
        return e;
    }

    // Reads the document each time and leaves the spare alone. Nested templates are built
    // root-only as well, and overrides are skipped. References are collected but not resolved,
    // since the entities they name may not exist in this tree.
    static std::unique_ptr<Entity> BuildRootOnly(const Template& t, std::string* error) {
        ReadContext c(t.Path());
        EntityBuilder b{c};
        b.rootOnly = true;
        Scope scope;
        PathScope s(c, "root");
        auto e = b.BuildNode(t.Root(), scope);
        if (c.Failed()) {
            if (error) *error = c.ErrorText();
            return nullptr;
        }
        return e;
    }
};

// Returns null with the reason in `error` unless the document has a "root", no keys besides "type"
// and "root", and builds without errors. The first problem with the top-level keys ends the call.
std::shared_ptr<Template> Template::Create(const std::string& path, const Json& document, std::string* error) {
    auto root = document.find("root");
    if (root == document.end()) {
        if (error) *error = path + ": /root: a template needs a \"root\" entity";
        return nullptr;
    }
    for (auto it = document.begin(); it != document.end(); ++it)
        if (it.key() != "type" && it.key() != "root") {
            if (error) *error = path + ": /" + it.key() + ": unknown field";
            return nullptr;
        }
    auto t = std::make_shared<Template>();
    t->path_ = path;
    // A copy of its own, so the template does not depend on the document staying alive.
    t->root_ = std::make_shared<const Json>(*root);
    // Building once validates everything, nested templates and references included.
    t->spare_ = EntityBuilder::BuildTemplateTree(*t, error, true);
    if (!t->spare_) return nullptr;
    return t;
}

// Reads the name from the JSON without building anything. The reference may point into the
// template's JSON, so it must not be kept longer than the template.
const std::string& Template::RootName() const {
    static const std::string fallback = "Entity";
    auto it = root_->find("name");
    if (it != root_->end() && it->is_string()) return it->get_ref<const std::string&>();
    return fallback;
}

std::unique_ptr<Entity> BuildTemplate(const Template& t, std::string* error) { return EntityBuilder::Build(t, error); }

std::unique_ptr<Entity> BuildTemplateRoot(const Template& t, std::string* error) {
    return EntityBuilder::BuildRootOnly(t, error);
}

// Gives the tree to the current world. Without a world it logs, returns null, and the tree is
// destroyed with `e`.
static Entity* Place(std::unique_ptr<Entity> e, Entity* parent) {
    World* world = World::Current();
    if (!world) {
        Log::Error("no world to instantiate into");
        return nullptr;
    }
    return world->Adopt(std::move(e), parent);
}

Entity* Instantiate(const Template& t, Entity* parent) {
    std::string error;
    auto e = BuildTemplate(t, &error);
    if (!e) {
        Log::Error(error);
        return nullptr;
    }
    return Place(std::move(e), parent);
}

// Position and rotation are in world space and replace those of the template's root; its scale
// stays as authored.
Entity* Instantiate(const Template& t, const Vec3& position, const Quat& rotation, Entity* parent) {
    std::string error;
    auto e = BuildTemplate(t, &error);
    if (!e) {
        Log::Error(error);
        return nullptr;
    }
    // World placement turned into local placement before the instance wakes up.
    Transform& tr = e->GetTransform();
    if (parent) {
        // With an unrotated, unscaled parent at (10, 0, 0), the world position (12, 0, 0) becomes
        // the local position (2, 0, 0). The rotation likewise loses the parent's share: 120
        // degrees wanted under a parent turned 90 about the same axis leaves 30.
        tr.SetLocalPosition(parent->GetTransform().InverseTransformPoint(position));
        tr.SetLocalRotation(glm::inverse(parent->GetTransform().Rotation()) * rotation);
    } else {
        tr.SetLocalPosition(position);
        tr.SetLocalRotation(rotation);
    }
    return Place(std::move(e), parent);
}

Entity* Instantiate(const std::string& templatePath, Entity* parent) {
    std::string error;
    auto t = Assets::LoadTemplate(templatePath, &error);
    if (!t) {
        Log::Error(error);
        return nullptr;
    }
    return Instantiate(*t, parent);
}

// Builds and checks all entities before the first one is placed, so a scene with an error leaves
// the world unchanged. With `place` false it stops after the checks and the trees are discarded,
// which makes it a pure validation.
bool BuildSceneEntities(Scene& scene, const Json& document, const std::string& path, std::string* error, bool place) {
    ReadContext c(path);
    // Goes on after an unknown key, so all of them are reported together with the errors of the
    // entities.
    for (auto it = document.begin(); it != document.end(); ++it)
        if (it.key() != "type" && it.key() != "entities") {
            PathScope s(c, it.key());
            c.Error("unknown field");
        }
    auto list = document.find("entities");
    std::vector<std::unique_ptr<Entity>> roots;
    EntityBuilder b{c};
    b.checking = true;
    EntityBuilder::Scope scope;
    if (list == document.end() || !list->is_array()) {
        c.Error("a scene needs an \"entities\" array");
    } else {
        PathScope s(c, "entities");
        for (std::size_t i = 0; i < list->size(); ++i) {
            PathScope si(c, std::to_string(i));
            if (auto e = b.BuildNode((*list)[i], scope)) {
                // The scope keeps plain pointers for lookup while `roots` owns the entities until
                // they are adopted.
                scope.sceneRoots.push_back(e.get());
                roots.push_back(std::move(e));
            }
        }
        b.Resolve(scope);
        b.Check(scope);
    }
    if (c.Failed()) {
        if (error) *error = c.ErrorText();
        return false;
    }
    if (!place) return true;
    World* world = World::Current();
    if (!world) {
        if (error) *error = path + ": no world to load the scene into";
        return false;
    }
    // Placed in document order, each as a root of this scene.
    for (auto& r : roots) world->Adopt(std::move(r), nullptr, &scene);
    return true;
}

// Writes the entity and, by recursion, its children in the key layout that ApplyPatch reads.
// Nested templates appear as the plain entities they became.
Json DumpEntity(const Entity& e) {
    Json j;
    j["name"] = e.Name();
    if (e.Tag() != "Untagged") j["tag"] = e.Tag();
    // A layer without a name is written as its number; ReadLayer accepts both forms.
    j["layer"] = Layers::LayerToName(e.Layer()).empty() ? Json(e.Layer()) : Json(Layers::LayerToName(e.Layer()));
    j["active"] = e.ActiveSelf();
    const Transform& t = e.GetTransform();
    j["transform"] = {{"position", WriteField(t.LocalPosition())},
                      {"rotation", WriteField(t.LocalRotation())},
                      {"scale", WriteField(t.LocalScale())}};
    Json comps = Json::array();
    for (auto& c : e.Components()) {
        Json cj = Json::object();
        Fields f(cj);
        c->Reflect(f);
        // Set after Reflect, so the type name wins over a field that is also called "type".
        cj["type"] = c->TypeName();
        // Written only when off; a missing key means enabled.
        if (!c->Enabled()) cj["enabled"] = false;
        comps.push_back(cj);
    }
    j["components"] = comps;
    Json children = Json::array();
    for (std::size_t i = 0; i < t.ChildCount(); ++i) children.push_back(DumpEntity(t.GetChild(i).GetEntity()));
    j["children"] = children;
    return j;
}

}  // namespace engine

#pragma once
// Addressable content: templates loaded and instantiated asynchronously by path, and released.
// Completions arrive on the main thread at the end of a later frame, in request order; a template
// that has loaded can also be instantiated at once (InstantiateLoaded).
#include <functional>
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class Entity;
class Template;

enum class AsyncStatus { Pending, Succeeded, Failed };

struct TemplateLoad {
    std::string path;
    AsyncStatus status = AsyncStatus::Pending;
    std::shared_ptr<const Template> result;
    std::string error;
    bool released = false;
    std::function<void(TemplateLoad&)> completed;
    bool IsDone() const { return status != AsyncStatus::Pending; }
};

struct InstanceRequest {
    AsyncStatus status = AsyncStatus::Pending;
    Ref<Entity> result;
    std::string error;
    std::function<void(InstanceRequest&)> completed;
    bool IsDone() const { return status != AsyncStatus::Pending; }
};

namespace Addressables {
std::shared_ptr<TemplateLoad> LoadTemplateAsync(const std::string& path);
// From a path (loads it too) or from a finished load.
std::shared_ptr<InstanceRequest> InstantiateAsync(const std::string& path, const Vec3& position,
                                                  const Quat& rotation, Entity* parent = nullptr);
std::shared_ptr<InstanceRequest> InstantiateAsync(const std::shared_ptr<TemplateLoad>& load, const Vec3& position,
                                                  const Quat& rotation, Entity* parent = nullptr);
// An instance of a template that has loaded, made at once (the request returns done, its
// `completed` not called): what places content whose template was loaded ahead of time. A load
// that has not succeeded gives a failed request.
std::shared_ptr<InstanceRequest> InstantiateLoaded(const TemplateLoad& load, const Vec3& position, const Quat& rotation,
                                                   Entity* parent = nullptr);
// Destroys an instance created here; an entity the content system did not create is left alone
// (returns false).
bool ReleaseInstance(Entity* instance);
void Release(const std::shared_ptr<TemplateLoad>& load);
int LiveInstanceCount();
}  // namespace Addressables

}  // namespace engine

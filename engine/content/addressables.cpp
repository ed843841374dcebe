/*
 * Runs template loads and instantiations through one first-in, first-out queue that is settled at
 * the end of a frame. The asynchronous functions stamp an entry with the current frame number and
 * push it; AddressablesSystem pops entries from earlier frames, settles them through Assets and
 * Instantiate, then calls their `completed` callback. Created entities are also recorded in a
 * shared list, which is what lets ReleaseInstance tell them from other entities and lets
 * LiveInstanceCount count them.
 */
#include "engine/content/addressables.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "engine/content/assets.h"
#include "engine/content/template.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/core/system.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

namespace engine {

namespace {
struct Pending {
    long long frame;
    std::shared_ptr<TemplateLoad> load;         // template load, or the load an instance waits for
    std::shared_ptr<InstanceRequest> instance;  // null for plain loads
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    Ref<Entity> parent;
    // Kept beside `parent` because an empty ref alone can't tell "no parent was asked for" from
    // "the parent has since been destroyed".
    bool hasParent = false;
};

struct State {
    std::deque<Pending> queue;
    std::vector<Ref<Entity>> instances;
};
State& S() {
    static State s;
    return s;
}

// Settles a load once. Several queue entries can share one load, so a load that is already done
// returns early and its callback does not run again.
void CompleteLoad(TemplateLoad& load) {
    if (load.IsDone()) return;
    if (load.released) {
        load.status = AsyncStatus::Failed;
        load.error = "the template was released";
        if (load.completed) load.completed(load);
        return;
    }
    std::string error;
    load.result = Assets::LoadTemplate(load.path, &error);
    load.status = load.result ? AsyncStatus::Succeeded : AsyncStatus::Failed;
    if (!load.result) {
        load.error = error;
        Log::Error(error);
    }
    // Called last, when status, result and error are final. The callback may itself release the
    // load, so CompleteInstance looks at `released` again afterwards.
    if (load.completed) load.completed(load);
}

void CompleteInstance(Pending& p) {
    auto& req = *p.instance;
    // A load made by the path overload was never queued by itself, so this is where it is read.
    // For a load that is already done the call does nothing.
    CompleteLoad(*p.load);
    // Releasing a finished load leaves its status at Succeeded but empties `result`, so both must
    // be tested before `result` is dereferenced below.
    if (p.load->status != AsyncStatus::Succeeded || p.load->released) {
        req.status = AsyncStatus::Failed;
        req.error = p.load->released ? "the template was released" : p.load->error;
    } else if (p.hasParent && !p.parent) {
        req.status = AsyncStatus::Failed;
        req.error = "the parent was destroyed before the instance was made";
    } else if (Entity* e = Instantiate(*p.load->result, p.position, p.rotation, p.parent.Get())) {
        req.result = e;
        req.status = AsyncStatus::Succeeded;
        S().instances.emplace_back(e);
    } else {
        req.status = AsyncStatus::Failed;
        req.error = "instantiation of \"" + p.load->path + "\" failed";
    }
    if (req.completed) req.completed(req);
}

// Completes requests made on earlier frames, in request order, at the end of the frame.
class AddressablesSystem : public System {
public:
    explicit AddressablesSystem(World&) {}
    ~AddressablesSystem() override {
        // The shared state outlives this system. Requests still waiting are dropped here: they
        // stay Pending and their callbacks are not called.
        S().queue.clear();
        S().instances.clear();
    }
    void EndOfFrame() override {
        auto& q = S().queue;
        long long now = Time::FrameCount();
        // Entries are pushed with the frame current at the time, so the first one from this frame
        // ends the loop. A request made in frame 10 is passed over at the end of frame 10 and
        // settled at the end of frame 11, and one queued by a callback waits in the same way.
        while (!q.empty() && q.front().frame < now) {
            Pending p = std::move(q.front());
            q.pop_front();
            if (p.instance) CompleteInstance(p);
            else CompleteLoad(*p.load);
        }
        // Forgets entities that were destroyed by other means than ReleaseInstance.
        std::erase_if(S().instances, [](const Ref<Entity>& r) { return !r; });
    }
};
ENGINE_REGISTER_SYSTEM(AddressablesSystem);
}  // namespace

namespace Addressables {

std::shared_ptr<TemplateLoad> LoadTemplateAsync(const std::string& path) {
    auto load = std::make_shared<TemplateLoad>();
    load->path = path;
    S().queue.push_back({Time::FrameCount(), load, nullptr});
    return load;
}

std::shared_ptr<InstanceRequest> InstantiateAsync(const std::shared_ptr<TemplateLoad>& load, const Vec3& position,
                                                  const Quat& rotation, Entity* parent) {
    auto req = std::make_shared<InstanceRequest>();
    Pending p{Time::FrameCount(), load, req, position, rotation, Ref<Entity>(parent), parent != nullptr};
    // Fails at once and is not queued, so `completed` will not be called for this request.
    if (!load) {
        req->status = AsyncStatus::Failed;
        req->error = "no template load given";
        return req;
    }
    S().queue.push_back(std::move(p));
    return req;
}

std::shared_ptr<InstanceRequest> InstantiateAsync(const std::string& path, const Vec3& position, const Quat& rotation,
                                                  Entity* parent) {
    auto load = std::make_shared<TemplateLoad>();
    load->path = path;
    return InstantiateAsync(load, position, rotation, parent);
}

std::shared_ptr<InstanceRequest> InstantiateLoaded(const TemplateLoad& load, const Vec3& position, const Quat& rotation,
                                                   Entity* parent) {
    auto req = std::make_shared<InstanceRequest>();
    req->status = AsyncStatus::Failed;
    if (load.status != AsyncStatus::Succeeded || load.released || !load.result) {
        req->error = load.released ? "the template was released" : "the template \"" + load.path + "\" has not loaded";
    } else if (Entity* e = Instantiate(*load.result, position, rotation, parent)) {
        req->result = e;
        req->status = AsyncStatus::Succeeded;
        S().instances.emplace_back(e);
    } else {
        req->error = "instantiation of \"" + load.path + "\" failed";
    }
    return req;
}

bool ReleaseInstance(Entity* instance) {
    if (!instance) return false;
    auto& list = S().instances;
    auto it = std::find_if(list.begin(), list.end(), [instance](const Ref<Entity>& r) { return r.Get() == instance; });
    if (it == list.end()) return false;
    list.erase(it);
    if (World* w = World::Current()) w->Destroy(instance);
    return true;
}

// Drops this load's hold on the template; the asset cache keeps its own. Instances already made
// are untouched, but requests still waiting on the load will fail.
void Release(const std::shared_ptr<TemplateLoad>& load) {
    if (!load) return;
    load->released = true;
    load->result.reset();
}

int LiveInstanceCount() {
    int n = 0;
    for (auto& r : S().instances)
        if (r && !r->IsDestroyRequested()) ++n;
    return n;
}

}  // namespace Addressables
}  // namespace engine

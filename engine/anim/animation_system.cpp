/*
 * Steps the registered animators and then the procedural poses in PostUpdate. Removal blanks a
 * list slot instead of erasing it, which keeps the loop indices valid, and the blanks are squeezed
 * out once both loops have ended.
 */
#include "engine/anim/animation_system.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/anim/procedural_pose.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

namespace engine {

ENGINE_REGISTER_SYSTEM(AnimationSystem);

namespace {
// An item that is not in the list is ignored, so removing twice does no harm.
template <class T>
void Hole(std::vector<T*>& v, T* item, bool& holes) {
    auto it = std::find(v.begin(), v.end(), item);
    if (it == v.end()) return;
    *it = nullptr;
    holes = true;
}
}  // namespace

void AnimationSystem::Remove(Animator* a) { Hole(animators_, a, holes_); }
void AnimationSystem::Remove(ProceduralPose* p) { Hole(poses_, p, holes_); }

// Skips holes, so the count is right even before the next compaction.
std::size_t AnimationSystem::AnimatorCount() const {
    return std::count_if(animators_.begin(), animators_.end(), [](Animator* a) { return a != nullptr; });
}

// The size is read again on each pass, so an animator added by a handler is advanced in this same
// frame.
void AnimationSystem::PostUpdate() {
    float scaled = Time::DeltaTime(), unscaled = Time::UnscaledDeltaTime();
    // Indices, not iterators: an event handler may enable another animator (push_back).
    for (std::size_t i = 0; i < animators_.size(); ++i)
        if (Animator* a = animators_[i]) a->Advance(a->unscaledTime ? unscaled : scaled);
    for (std::size_t i = 0; i < poses_.size(); ++i)
        if (ProceduralPose* p = poses_[i]) p->Evaluate();
    if (holes_) {
        std::erase(animators_, nullptr);
        std::erase(poses_, nullptr);
        holes_ = false;
    }
}

}  // namespace engine

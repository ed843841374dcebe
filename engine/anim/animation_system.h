#pragma once
// Advances every live animator after Update (PostUpdate phase), then the procedural poses that read
// them, so LateUpdate sees this frame's pose.
#include <vector>

#include "engine/core/system.h"

namespace engine {

class Animator;
class ProceduralPose;

class AnimationSystem : public System {
public:
    explicit AnimationSystem(World&) {}
    void PostUpdate() override;

    void Add(Animator* a) { animators_.push_back(a); }
    void Remove(Animator* a);
    void Add(ProceduralPose* p) { poses_.push_back(p); }
    void Remove(ProceduralPose* p);
    std::size_t AnimatorCount() const;

private:
    // Removal during the update leaves a hole that is compacted afterwards.
    std::vector<Animator*> animators_;
    std::vector<ProceduralPose*> poses_;
    bool holes_ = false;
};

}  // namespace engine

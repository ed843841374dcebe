#pragma once
// "Ragdoll": the rigid bodies among its entity's children, animated (kinematic, following their
// transforms) or limp (dynamic, held together by their joints). `maxSpeed` > 0 caps every part's
// speed while limp.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {

class Rigidbody;

class Ragdoll : public Component {
public:
    bool IsLimp() const { return limp_; }
    void SetLimp(bool limp);
    float MaxSpeed() const { return maxSpeed_; }
    void SetMaxSpeed(float speed);  // 0 = no cap
    // Every live body of the ragdoll, parents before children.
    std::vector<Rigidbody*> Bodies() const;
    Rigidbody* Hips() const;  // the top-most body

    void Reflect(Fields& f) override;

protected:
    void Awake() override;

private:
    void Collect();
    void Apply();
    std::vector<Ref<Rigidbody>> bodies_;
    bool limp_ = false;
    float maxSpeed_ = 0;
};

}  // namespace engine

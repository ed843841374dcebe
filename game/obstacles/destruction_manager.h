#pragma once
// A breakable block made of child pieces. Spinning and knocks wear its health down; at 0 it is
// replaced by loose pieces ("Barrier") that carry on with the block's motion.
#include <memory>

#include "engine/content/template.h"
#include "engine/core/component.h"

namespace engine {
class Rigidbody;
}

namespace game {

class DestructionManager : public engine::Component {
public:
    // "replacer", "replacerSmall", "health", "impactMultiplier", "twistMultiplier"
    void Reflect(engine::Fields& f) override;

    int Health() const { return health; }
    bool IsShattered() const { return _shattered; }

protected:
    void Start() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionExit(const engine::Collision& collision) override;

private:
    void Shatter();
    static void StopIfPlayer(const engine::Collision& collision);

    std::shared_ptr<const engine::Template> replacer, replacerSmall;
    int health = 100;
    engine::Ref<engine::Rigidbody> _chunkRB;
    float impactMultiplier = 1.5f;
    float twistMultiplier = 0.05f;
    bool _shattered = false;
};

}  // namespace game

#pragma once
// A treadmill belt whose texture scrolls while the heroine is on its stretch; the texture keeps its
// size whatever the belt's length.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class Renderer;
}

namespace game {

class Treadmill : public engine::Component {
public:
    // Authored length of the belt texture along the belt, and how many times it repeats over it.
    static constexpr float TEXTURE_LENGTH = 3.101504f;
    static constexpr float TEXTURE_REPEAT = 1.4f;

    void Reflect(engine::Fields& f) override;

    void Activate() { isActive = true; }
    void Deactive() { isActive = false; }
    bool IsActive() const { return isActive; }
    float Offset() const { return t; }

    // The "_Texture" scale for a belt whose ends lie at these local z coordinates.
    static engine::Vec2 TextureScale(float startZ, float endZ);

protected:
    void Start() override;
    void Update() override;

private:
    void Scroll();

    engine::Ref<engine::Renderer> rend;
    engine::Ref<engine::Entity> start;
    engine::Ref<engine::Entity> end;
    float t = 0;
    float speed = 6;
    bool isActive = false;
};

}  // namespace game

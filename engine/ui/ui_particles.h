#pragma once
// Draws the live particles of the ParticleSystem on its entity as sprites on the interface (coins
// bursting from a reward and flying into a counter) instead of as billboards in the 3D scene.
// Positions are the particles' world places (screen pixels under a canvas) seen from this
// element; sizes are in canvas units.
//
//   { "type": "ParticleSystem", "simulationSpace": "Local", "startSize": [60, 80], ... },
//   { "type": "UiParticles", "sprite": "coin" }
#include "engine/ui/graphic.h"
#include "engine/ui/sprite.h"

namespace engine {

class ParticleSystem;

class UiParticles : public Graphic {
public:
    UiParticles() { raycastTarget = false; }  // flying coins never catch a tap
    void Reflect(Fields& f) override;  // "sprite", "color", "raycastTarget"

    SpritePtr sprite;

    void Populate(UiMesh& mesh, const UiDrawContext& ctx) override;

protected:
    void Awake() override;  // takes the system off the 3D renderer

private:
    ParticleSystem* System();
    Ref<ParticleSystem> system_;
    std::uint64_t regionGeneration_ = 0;
    float regionPixels_ = -1;
    const Sprite* regionSprite_ = nullptr;
    SpriteAtlas::Region region_;
};

}  // namespace engine

#pragma once
// A food treadmill: a belt that carries a stream of food past the heroine on path carts. Each entry
// of the list is spawned once its delay after the previous spawn has passed, the list repeating;
// a cart that reaches the treadmill's trigger at the far end is removed with its food.
#include <memory>
#include <vector>

#include "engine/content/template.h"
#include "engine/core/component.h"
#include "game/level/eats_generate_info.h"

namespace engine {
class Renderer;
class SmoothPath;
}  // namespace engine

namespace game {

class TreadmillEats : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;

    void Activate();
    void Deactive() { isActive = false; }
    bool IsActive() const { return isActive; }
    int IndexEat() const { return indexEat; }
    float TextureOffset() const { return t; }

protected:
    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    void Spawn();
    void ScrollTexture();
    engine::SmoothPath* Path() const;

    std::vector<EatsGenerateInfo> _eatsObject;
    std::shared_ptr<const engine::Template> _dollyCart;
    engine::Ref<engine::Renderer> rend;
    engine::Ref<engine::Entity> start, end;
    float speed = 6;
    float speedEat = 6;
    float t = 0;
    int indexEat = 0;
    float _timeGenerate = 0;
    bool isActive = false;
    bool _isFirst = true;
};

}  // namespace game

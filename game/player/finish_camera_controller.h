#pragma once
// The finish camera: a cart carries its virtual camera along a path, and the jiggle fight starts a
// little after the finish line sets it going.
#include "engine/core/component.h"

namespace engine {
class DollyCart;
class SmoothPath;
class VirtualCamera;
}  // namespace engine

namespace game {

class FinishCameraController : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;

    // Sets the cart going and starts the delay before the fight.
    void Init();
    bool IsCompleteMove() const { return _isCompleteMove; }
    engine::VirtualCamera* VirtualCamera() const { return _virtualCamera.Get(); }

protected:
    void Update() override;

private:
    engine::Ref<engine::DollyCart> _cart;
    engine::Ref<engine::SmoothPath> _path;
    engine::Ref<engine::VirtualCamera> _virtualCamera;
    float _speed = 10;
    float _durationFight = 3;
    bool _isCompleteMove = false;
    float _timeFight = 0;
    bool _isInit = false;
};

}  // namespace game

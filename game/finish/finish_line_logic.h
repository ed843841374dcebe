#pragma once
// The boss finish line: she stops here, the finish camera flies along its path to the arena and,
// once it is there, the jiggle fight decides the level.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "game/obstacles/contracts.h"

namespace engine {
class SmoothPath;
}

namespace game {

class FinishCameraController;

class FinishLineLogic : public engine::Component, public IFinish {
public:
    void Reflect(engine::Fields& f) override;

    // She crossed the line.
    void OnFinishGame() override;

    bool IsCrossed() const { return _isCrossed; }
    bool IsFightStarted() const { return _isFightStarted; }

protected:
    void Awake() override;
    void Start() override;

private:
    void OnFightJiggleStart();
    // She stops at the line and waits there (dancing) while the fight in the arena runs.
    void StopAtTheLine();

    engine::Ref<FinishCameraController> _finishCameraController;
    engine::Ref<engine::SmoothPath> _cameraSmoothPath;
    std::vector<float> _pointWayCamera;
    float _timeDurationOpacity = 1.3f;
    std::shared_ptr<engine::Material> _materialOpacity;  // not used by the flow

    bool _isCrossed = false;
    bool _isFightStarted = false;
};

}  // namespace game

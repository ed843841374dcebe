#pragma once
// One multiplier tile of the regular finish's floor. The flying rival touching it lights it up
// (reached look, the farthest tile ever reached remembered), raises the payout multiplier to the
// tile's own and makes its blink the payout's finish effect.
#include <memory>
#include <vector>

#include "engine/content/curve.h"
#include "engine/core/component.h"
#include "engine/render/material.h"
#include "game/level/finish_sector.h"

namespace engine {
class MeshRenderer;
}

namespace game {

class FinishAltertativeLogic;

class FinishFactory : public engine::Component, public IFinishSector {
public:
    void Reflect(engine::Fields& f) override;

    void SetNumberMultiplay(int number) override { _numberMultiplay = number; }
    void SetFactoryRoad(float multiplier) override { _factoryRoad = multiplier; }
    void SetFinishAltertativeLogic(engine::Component* finish) override;

    // Starts the tile's blink.
    void OnBlinkFX();

    int NumberMultiplay() const { return _numberMultiplay; }
    float FactoryRoad() const { return _factoryRoad; }
    bool IsActive() const { return isActive; }
    bool IsBlinking() const { return _blinking; }

protected:
    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    void SetBlink(float value);

    float _durationBlink = 0.3f;
    float _multiplayBlink = 1;
    engine::AnimationCurve _animationCurve;
    float _factoryRoad = 1;
    engine::Ref<FinishAltertativeLogic> _finishAltertativeLogic;
    std::vector<std::shared_ptr<engine::Material>> _materialsFloor;
    int _numberMultiplay = 0;
    bool isActive = false;
    engine::Ref<engine::MeshRenderer> _meshRenderer;

    bool _blinking = false;
    float _blinkTime = 0;
};

}  // namespace game

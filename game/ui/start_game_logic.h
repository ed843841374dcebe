#pragma once
// The start panel: waits for the first tap of a level and announces the start of the run.
#include <string>

#include "engine/content/fields.h"
#include "engine/core/component.h"

namespace game {

class StartGameLogic : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;  // "IsTapToPlaly"

    // Bound to the tap-to-play control: the first tap of a level raises OnGameStart.
    void OnTapToPlay();
    bool IsTapToPlaly = false;

protected:
    void Start() override;
    void OnEnable() override;

private:
    void ClearTap() { IsTapToPlaly = false; }
};

}  // namespace game

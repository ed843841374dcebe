#pragma once
// The sky's brightness over a run: one value while the level plays, another from the finish on.
// The sky material is shared, so the palette's sky changes for every view at once.
#include <memory>

#include "engine/content/record.h"
#include "engine/core/component.h"

namespace game {

class RenderGameSettings : public engine::Record {
public:
    void Reflect(engine::Fields& f) override;
    float RenderStartMult = 4.4f;
    float RenderFinishMult = 1.3f;
};

class RenderGame : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;

    std::shared_ptr<const RenderGameSettings> _renderGameSettings;

    // The sky material's "_mult" (of the scene's render settings), or a negative value without a sky.
    static float SkyMultiplier();

protected:
    void Awake() override;

private:
    void OnGameLoad();
    void OnFinishGame();
    static void SetSkyMultiplier(float value);
};

}  // namespace game

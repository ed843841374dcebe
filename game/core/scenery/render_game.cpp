/*
 * Switches one float on the current skybox material when the game loads and again when it
 * finishes. RenderGame subscribes to both game events in Awake and takes the two values from a
 * settings record; without a record the sky keeps whatever value it has.
 */
#include "game/core/scenery/render_game.h"

#include "engine/content/fields.h"
#include "engine/content/registry.h"
#include "engine/render/material.h"
#include "engine/render/render_settings.h"
#include "game/core/game_events.h"

namespace game {

ENGINE_REGISTER_RECORD(RenderGameSettings);
ENGINE_REGISTER_COMPONENT(RenderGame);

namespace {
const char* const kSkyMultiplier = "_mult";
}

void RenderGameSettings::Reflect(engine::Fields& f) {
    f("RenderStartMult", RenderStartMult)("RenderFinishMult", RenderFinishMult);
}

void RenderGame::Reflect(engine::Fields& f) { f("_renderGameSettings", _renderGameSettings); }

void RenderGame::Awake() {
    Listen(GameEvents::OnGameLoad, &RenderGame::OnGameLoad);
    Listen(GameEvents::OnFinishGame, &RenderGame::OnFinishGame);
}

void RenderGame::OnGameLoad() {
    if (_renderGameSettings) SetSkyMultiplier(_renderGameSettings->RenderStartMult);
}

void RenderGame::OnFinishGame() {
    if (_renderGameSettings) SetSkyMultiplier(_renderGameSettings->RenderFinishMult);
}

// The value is written into the material itself, so the finish brightness remains until something
// writes again; the next OnGameLoad puts the start value back. Without render settings or a skybox
// this does nothing.
void RenderGame::SetSkyMultiplier(float value) {
    engine::RenderSettings* settings = engine::RenderSettings::Current();
    if (settings && settings->skybox) settings->skybox->SetFloat(kSkyMultiplier, value);
}

float RenderGame::SkyMultiplier() {
    engine::RenderSettings* settings = engine::RenderSettings::Current();
    // -1 stands for "no sky", so callers have to test for a negative result before using it as a
    // brightness.
    if (!settings || !settings->skybox) return -1;
    return settings->skybox->GetFloat(kSkyMultiplier, 1);
}

}  // namespace game

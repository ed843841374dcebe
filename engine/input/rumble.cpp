/*
 * Finds a game controller on demand and passes rumble requests to SDL. Play asks OpenController
 * for the device on each call, and the open handle is kept between calls until its controller is
 * unplugged.
 */
#include "engine/input/rumble.h"

#include <SDL.h>

#include <algorithm>

#include "engine/core/log.h"

namespace engine::Rumble {
namespace {
SDL_GameController* OpenController() {
    static SDL_GameController* controller = nullptr;
    static bool triedInit = false;
    // Only where SDL already runs (a window): headless runs never start SDL for this.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return nullptr;
    // Set before the attempt, so a failed start logs one warning and later calls return null
    // quietly.
    if (!triedInit) {
        triedInit = true;
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            Log::Warning(std::string("rumble: no game controller support: ") + SDL_GetError());
            return nullptr;
        }
    }
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return nullptr;
    // A handle to an unplugged controller is closed first, which lets the search below pick up a
    // replacement in the same call.
    if (controller && !SDL_GameControllerGetAttached(controller)) {
        SDL_GameControllerClose(controller);
        controller = nullptr;
    }
    if (!controller)
        for (int i = 0; i < SDL_NumJoysticks() && !controller; ++i)
            if (SDL_IsGameController(i)) controller = SDL_GameControllerOpen(i);
    return controller;
}

// Scales to SDL's 16-bit range after clamping, since a value above 1 would not fit: 0.5 gives
// 32767 and 2.0 gives 65535.
Uint16 Motor(float strength) { return Uint16(std::clamp(strength, 0.0f, 1.0f) * 0xFFFF); }
}  // namespace

bool Play(float lowStrength, float highStrength, int milliseconds) {
    SDL_GameController* c = OpenController();
    if (!c || milliseconds <= 0) return false;
    return SDL_GameControllerRumble(c, Motor(lowStrength), Motor(highStrength), Uint32(milliseconds)) == 0;
}
}  // namespace engine::Rumble

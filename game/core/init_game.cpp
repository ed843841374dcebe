/*
 * Starts the analytics session once the installed analytics report that they are ready, checking
 * at the end of each frame.
 */
#include "game/core/init_game.h"

#include "engine/content/registry.h"

namespace game {

ENGINE_REGISTER_COMPONENT(InitGame);

namespace {
InitGame::Analytics& InstalledAnalytics() {
    static InitGame::Analytics analytics;
    return analytics;
}
}  // namespace

void InitGame::SetAnalytics(Analytics analytics) { InstalledAnalytics() = std::move(analytics); }

void InitGame::Start() {
    // Both callbacks must be installed before Start runs; otherwise no routine begins, and calling
    // an empty std::function would throw.
    if (InstalledAnalytics().initialised && InstalledAnalytics().sessionStart) StartRoutine(WaitForAnalytics());
}

engine::Routine InitGame::WaitForAnalytics() {
    while (!InstalledAnalytics().initialised()) co_await engine::EndOfFrame{};
    InstalledAnalytics().sessionStart();
}

}  // namespace game

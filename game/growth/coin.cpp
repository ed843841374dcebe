#include "game/growth/coin.h"

#include "engine/content/registry.h"
#include "engine/render/particle_system.h"
#include "game/core/saves/saves.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Coin);

namespace {
constexpr float HIDE_DELAY = 0.1f;
}

void Coin::Reflect(engine::Fields& f) { f("_health", _health)("_eatType", _eatType)("coin", coin)("coin_FX", coin_FX); }

int Coin::TakeSubject() {
    // The trigger stays active; running through it again (after a jump back, a push) pays nothing.
    if (_isTaken) return _health;
    _isTaken = true;
    if (auto* fx = coin_FX.Get()) {
        fx->Clear();
        fx->Play();
    }
    Saves::SoftCurrency().Add(1);
    StartRoutine(Hide());
    return _health;
}

engine::Routine Coin::Hide() {
    co_await engine::WaitForSeconds{HIDE_DELAY};
    if (coin) coin->SetActive(false);
}

}  // namespace game

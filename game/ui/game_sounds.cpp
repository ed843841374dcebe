/*
 * Turns game events into sounds. Awake subscribes to the saves, the buttons and the global game
 * events, while the heroine's own events are attached by Follow each time a game loads, replacing
 * those of the previous heroine. Handlers pass a sound name to Play, which looks it up in the
 * sound bank. State kept between events serves two sounds: the landing, judged from the state she
 * leaves, and the coin, whose pitch climbs with quick pickups.
 */
#include "game/ui/game_sounds.h"

#include <algorithm>

#include "engine/audio/audio.h"
#include "engine/audio/sound_bank.h"
#include "engine/content/handlers.h"
#include "engine/content/registry.h"
#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "game/core/flow/game_manager.h"
#include "game/core/game_events.h"
#include "game/core/saves/saves.h"
#include "game/player/player_handler.h"
#include "game/states/base_state.h"
#include "game/states/player_system.h"

namespace game {

ENGINE_REGISTER_COMPONENT(GameSounds);

namespace {
constexpr float COIN_STREAK_GAP = 0.6f;  // seconds between coins that still count as one streak
// Pitch added for each further coin of a streak.
constexpr float COIN_STREAK_STEP = 0.06f;
constexpr int COIN_STREAK_MAX = 8;
}  // namespace

void GameSounds::Reflect(engine::Fields& f) {
    f("_eat", _eat)("_eatBad", _eatBad)("_coin", _coin)("_hit", _hit)("_glassBreak", _glassBreak)(
        "_wallBreak", _wallBreak)("_jump", _jump)("_land", _land)("_button", _button)("_start", _start)("_pump", _pump)("_win", _win)("_lose", _lose)(
        "_volume", _volume);
}

void GameSounds::CheckContent(engine::ContentCheck& check) const {
    const std::pair<const char*, const std::string*> sounds[] = {
        {"_eat", &_eat},       {"_eatBad", &_eatBad}, {"_coin", &_coin},     {"_hit", &_hit},
        {"_glassBreak", &_glassBreak}, {"_wallBreak", &_wallBreak}, {"_jump", &_jump}, {"_land", &_land},
        {"_button", &_button}, {"_start", &_start},   {"_pump", &_pump},     {"_win", &_win},
        {"_lose", &_lose}};
    // An empty name is allowed and means that the event stays silent; only a name the bank does
    // not know is an error.
    for (auto& [field, name] : sounds)
        if (!name->empty() && !engine::SoundBank::Has(*name))
            check.Error(field, "no sound \"" + *name + "\" in the sound bank");
}

void GameSounds::Awake() {
    // The event reports changes only, so the saved value is applied once by hand.
    ApplySoundSetting(Saves::SoundSetting().Value());
    Listen(Saves::SoundSetting().OnChanged, &GameSounds::ApplySoundSetting);
    // The starting balance is the baseline for OnCoins, so coins already owned are not heard as a
    // gain.
    _coins = Saves::SoftCurrency().Value();
    Listen(Saves::SoftCurrency().OnChanged, &GameSounds::OnCoins);
    Listen(engine::Button::anyClick, &GameSounds::OnButton);
    Listen(GameEvents::OnGameLoad, &GameSounds::OnGameLoad);
    Listen(GameEvents::OnGameStart, [this] { Play(_start); });
    Listen(GameEvents::OnFinishBonusAssTap, [this](int, int) { Play(_pump); });
    Listen(GameEvents::OnGameWin, [this](int) { Play(_win); });
    Listen(GameEvents::OnGameGateWin, [this](int) { Play(_win); });
    Listen(GameEvents::OnGameLose, [this] { Play(_lose); });
    // Heard from the obstacle that breaks, whoever broke it, so a shattered block sounds too.
    Listen(GameEvents::OnGlassBreak, [this](engine::Component&) { Play(_glassBreak); });
    Listen(GameEvents::OnWallBreak, [this](engine::Component&) { Play(_wallBreak); });
}

// A heroine placed before this component woke (tests, a scene that starts with her) is heard too.
void GameSounds::Start() {
    // Subscriptions already present mean that OnGameLoad has found her.
    if (!_heroine.Empty()) return;
    OnGameLoad();
}

void GameSounds::OnGameLoad() {
    GameManager* manager = GameManager::Instance();
    Follow(manager ? dynamic_cast<PlayerHandler*>(manager->PlayerHandler()) : nullptr);
}

void GameSounds::Follow(PlayerHandler* player) {
    // Dropping the old subscriptions first keeps a second load from playing each sound twice, and
    // leaves nothing attached when there is no heroine.
    _heroine.Clear();
    _states = nullptr;
    if (!player) return;
    if (PlayerSystem* states = player->GetPlayerSystem()) {
        _states = states;
        _heroine.Add(states->OnStateChanged, this, &GameSounds::OnStateChanged);
    }
    _heroine.Add(player->OnHealthChange, this, &GameSounds::OnHealthChange)
        .Add(player->OnPunch, this, &GameSounds::OnPunch)
        .Add(player->OnPunchAss, this, &GameSounds::OnPunch)
        .Add(player->OnJumpPlayer, this, &GameSounds::OnJump)
        .Add(player->OnJumpPosition, this, &GameSounds::OnJumpPosition);
}

// Lists the states that count as being off the ground. Passing between two of them, such as from
// JumpState to FallMovementState, makes no landing sound; leaving the group does, unless she dies.
bool GameSounds::IsAirborne(PlayerStates state) {
    switch (state) {
        case PlayerStates::FallMovementState:
        case PlayerStates::JumpState:
        case PlayerStates::UsualJumpState:
        case PlayerStates::HoleJumpState:
        case PlayerStates::PhysicsJumpCurve:
        case PlayerStates::PhysicsJumpCurveFinish:
        case PlayerStates::JumpBeams:
            return true;
        default:
            return false;
    }
}

// Announced before the switch, so the machine's current state is the one she leaves. A fall that
// ends her run is no landing.
void GameSounds::OnStateChanged(BaseState& next) {
    PlayerSystem* states = _states.Get();
    BaseState* was = states ? states->GetCurrentState() : nullptr;
    const PlayerStates to = next.Id();
    if (was && IsAirborne(was->Id()) && !IsAirborne(to) && to != PlayerStates::DeadState &&
        to != PlayerStates::DeadFallState)
        Play(_land);
}

// Only the value 1 means on; any other value mutes the master volume.
void GameSounds::ApplySoundSetting(int32_t value) { engine::Audio::SetMasterVolume(value == 1 ? 1.0f : 0.0f); }

// Food that grows her and food that shrinks her sound different; a pickup worth nothing (a coin)
// has the coin's own sound.
void GameSounds::OnHealthChange(int amount) {
    if (amount > 0) Play(_eat);
    else if (amount < 0) Play(_eatBad);
}

void GameSounds::OnCoins(int32_t balance) {
    const bool credit = balance > _coins;
    // Updated on spending too. After a drop from 12 to 5, a rise to 6 counts as a gain because it
    // is compared with 5.
    _coins = balance;
    if (!credit) return;
    // Unscaled time keeps the streak gap in real seconds even when the game is slowed or paused.
    const float now = engine::Time::UnscaledTime();
    const bool streak = _lastCoinTime >= 0 && now - _lastCoinTime <= COIN_STREAK_GAP;
    // The first coin plays at pitch 1, the second at 1.06, and from the ninth on the cap holds it
    // at 1.48. A pause longer than the gap starts again at 1. A negative last time means that no
    // coin has been heard yet.
    _coinStreak = streak ? std::min(_coinStreak + 1, COIN_STREAK_MAX) : 0;
    _lastCoinTime = now;
    Play(_coin, 1 + COIN_STREAK_STEP * float(_coinStreak));
}

void GameSounds::Play(const std::string& sound, float pitch) const {
    if (sound.empty()) return;
    // A name missing from the bank is skipped silently here; CheckContent is what reports it.
    if (const engine::SoundClip* clip = engine::SoundBank::Find(sound))
        engine::Audio::Play(*clip, _volume, pitch, 0, false);
}

}  // namespace game

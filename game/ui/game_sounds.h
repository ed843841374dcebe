#pragma once
// The game's sound effects, in one place: it listens to what happens (the hub's events, the
// heroine's events, the coin balance, every button click) and plays the sound authored for it, so
// obstacles, the finish and the panels never play effects themselves. It also applies the sound
// switch of the settings (Saves.SoundSetting) at once, to every sound of the game.
//
// Each field names a sound of the sound bank (engine/audio/sound_bank.h); "" leaves that moment
// silent. Voices are not tied to this component, so a click that reloads the scene still sounds.
#include <string>

#include "engine/content/fields.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "game/core/enums.h"

namespace engine {
class Button;
}

namespace game {

class BaseState;
class PlayerHandler;
class PlayerSystem;
struct EnemyEventArgs;
struct JumpEventArgs;
struct ObstaclePosition;

class GameSounds : public engine::Component {
public:
    // "_eat", "_eatBad", "_coin", "_hit", "_glassBreak", "_wallBreak", "_jump", "_land", "_button",
    // "_start", "_pump", "_win", "_lose", "_volume"
    void Reflect(engine::Fields& f) override;

    // Listens to this heroine's events, and her movement states, from now on (the level's heroine
    // is found on OnGameLoad).
    void Follow(PlayerHandler* player);
    // She is in the air in these states: leaving one for a state on her feet is a landing.
    static bool IsAirborne(PlayerStates state);

protected:
    void Awake() override;
    void Start() override;
    void CheckContent(engine::ContentCheck& check) const override;

private:
    void Play(const std::string& sound, float pitch = 1) const;
    void ApplySoundSetting(int32_t value);
    void OnGameLoad();
    void OnCoins(int32_t balance);
    void OnHealthChange(int amount);
    void OnPunch(const EnemyEventArgs&) { Play(_hit); }
    void OnJump(const JumpEventArgs&) { Play(_jump); }
    void OnJumpPosition(const ObstaclePosition&) { Play(_jump); }
    void OnButton(engine::Button&) { Play(_button); }
    void OnStateChanged(BaseState& next);

    std::string _eat = "eat", _eatBad = "eat_bad", _coin = "coin", _hit = "hit", _glassBreak = "glass_break",
                _wallBreak = "wall_break",
                _jump = "jump", _land = "land", _button = "button", _start = "whoosh", _pump = "pop", _win = "win", _lose = "lose";
    float _volume = 1;

    engine::Subscriptions _heroine;     // on the followed heroine's events, replaced with her
    engine::Ref<PlayerSystem> _states;  // her state machine
    int32_t _coins = 0;              // the balance last seen
    int _coinStreak = 0;             // coins picked up in quick succession sound higher and higher
    float _lastCoinTime = -1;
};

}  // namespace game

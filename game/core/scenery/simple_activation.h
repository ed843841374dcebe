#pragma once
// Command handlers that wake things up: SimpleActivation plays an animator and switches objects
// on (a crowd that starts dancing, props that appear); SimpleAnimation makes a rival strafe, to the
// other side on every command.
#include <vector>

#include "game/core/scenery/game_command_handler.h"

namespace engine {
class Animator;
}

namespace game {

class SendGameCommand;

class SimpleActivation : public GameCommandHandler {
public:
    void Reflect(engine::Fields& f) override;
    void PerformInteraction() override;

    engine::Ref<engine::Animator> _animator;
    std::vector<engine::Ref<engine::Entity>> _goActivation;
    engine::Ref<SendGameCommand> OnStartCommand;
    engine::Ref<SendGameCommand> OnStopCommand, OnLoopChanged;  // not used
};

class SimpleAnimation : public GameCommandHandler {
public:
    void Reflect(engine::Fields& f) override;
    void PerformInteraction() override;

    engine::Ref<engine::Animator> _animatorGirl;
    bool _isStrafeRight = false;
};

}  // namespace game

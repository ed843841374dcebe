#pragma once
// Starts the authored decorations below it with the level: at start every command sender among
// its children sends once (turntables, windmills, signs that begin to spin).
#include <vector>

#include "engine/core/component.h"

namespace game {

class SendGameCommand;

class RotateObjects : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;

    std::vector<engine::Ref<SendGameCommand>> _sendGameCommands;  // found at start

protected:
    void Start() override;
};

}  // namespace game

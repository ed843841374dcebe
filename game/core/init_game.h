#pragma once
#include <functional>

#include "engine/core/component.h"

namespace game {

// Sends the analytics session start once the analytics service reports that it has started.
class InitGame : public engine::Component {
public:
    struct Analytics {
        std::function<bool()> initialised;
        std::function<void()> sessionStart;
    };
    // Installed by the analytics subsystem; without it nothing is sent.
    static void SetAnalytics(Analytics analytics);

protected:
    void Start() override;

private:
    engine::Routine WaitForAnalytics();
};

}  // namespace game

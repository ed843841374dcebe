#pragma once
// The warning that blocks play while there is no connection: its retry control runs the probe
// again and the warning goes away once the probe answers.
#include <string>

#include "engine/content/fields.h"
#include "engine/core/component.h"

namespace game {

class WarningInternetPanel : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;  // "_backgroundInternet"

    void OnClick() { InternetConnection(); }  // the retry control
    void InternetConnection();
    bool Checking() const { return _check.IsRunning(); }

private:
    engine::Routine Check();
    engine::Ref<engine::Entity> _backgroundInternet;
    engine::RoutineHandle _check;
};

}  // namespace game

#pragma once
// The privacy consent shown before anything starts: the window, the button that opens the policy
// page in the system browser, and the accept button whose one write releases the game.
#include <string>

#include "engine/content/fields.h"
#include "engine/core/component.h"
#include "game/ui/buttons.h"

namespace game {

class PrivacyPolicyComponent : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;  // "_privacy"
    void Show();
    void Hide();

private:
    engine::Ref<engine::Entity> _privacy;
};

class OpenPrivacyPolicyButton : public ButtonClickHandler {
public:
    void Reflect(engine::Fields& f) override;  // "_button", "_urlAndroid", "_urlIos"
    const std::string& url() const { return _urlAndroid; }
    // Opens the page in the system browser (web addresses only).
    void OnClick();

protected:
    void ClickHandler() override { OnClick(); }

private:
    std::string _urlAndroid, _urlIos;
};

class AcceptPrivacyPolicyButton : public ButtonClickHandler {
public:
    void OnClick();

protected:
    void ClickHandler() override { OnClick(); }
};

}  // namespace game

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

// The policy's address is an http(s) address or the asset path of a page shipped with the game
// ("legal/privacy_policy.html"), which opens by its file address wherever the game is installed.
class OpenPrivacyPolicyButton : public ButtonClickHandler {
public:
    void Reflect(engine::Fields& f) override;  // "_button", "_urlAndroid", "_urlIos"
    const std::string& url() const { return _urlAndroid; }
    // Opens the page in the system browser.
    void OnClick();

protected:
    void ClickHandler() override { OnClick(); }
    // A shipped page must exist under the assets folder and be an HTML file.
    void CheckContent(engine::ContentCheck& check) const override;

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

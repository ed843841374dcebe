/*
 * Shows and hides the consent window, opens the policy page and stores the player's acceptance as
 * the value 1. The open button and its content check use the same two tests of the address, so
 * what passes the check is also what a click can open.
 */
#include "game/services/privacy_policy.h"

#include "engine/content/assets.h"
#include "engine/content/handlers.h"
#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/platform/browser.h"
#include "engine/platform/web_url.h"
#include "game/core/saves/saves.h"

namespace game {

ENGINE_REGISTER_COMPONENT(PrivacyPolicyComponent);
ENGINE_REGISTER_COMPONENT(OpenPrivacyPolicyButton);
ENGINE_REGISTER_COMPONENT(AcceptPrivacyPolicyButton);

void PrivacyPolicyComponent::Reflect(engine::Fields& f) { f("_privacy", _privacy); }

void PrivacyPolicyComponent::Show() {
    if (_privacy) _privacy->SetActive(true);
}

void PrivacyPolicyComponent::Hide() {
    if (_privacy) _privacy->SetActive(false);
}

void OpenPrivacyPolicyButton::Reflect(engine::Fields& f) {
    ButtonClickHandler::Reflect(f);
    f("_urlAndroid", _urlAndroid)("_urlIos", _urlIos);
}

namespace {
// The extension is the text from the last dot on: "legal/privacy_policy.html" gives ".html". A
// path without a dot fails, and so does ".HTML", as the comparison is case-sensitive.
bool IsShippedPage(const std::string& assetPath) {
    const auto dot = assetPath.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : assetPath.substr(dot);
    return (ext == ".html" || ext == ".htm") && engine::Assets::Exists(assetPath);
}
}  // namespace

void OpenPrivacyPolicyButton::OnClick() {
    // The web test comes first, so a web address needs no page extension.
    if (engine::IsWebUrl(_urlAndroid)) {
        engine::Browser::OpenUrl(_urlAndroid);
    } else if (IsShippedPage(_urlAndroid)) {
        engine::Browser::OpenFile(engine::Assets::FullPath(_urlAndroid));
    } else {
        engine::Log::Error("privacy policy: " + _urlAndroid + " is neither an http(s) address nor a page of the game");
    }
}

void OpenPrivacyPolicyButton::CheckContent(engine::ContentCheck& check) const {
    if (!engine::IsWebUrl(_urlAndroid) && !IsShippedPage(_urlAndroid))
        check.Error("_urlAndroid", "\"" + _urlAndroid +
                                       "\" is neither an http(s) address nor an .html file under the assets folder");
}

// Pressing again writes the same 1.
void AcceptPrivacyPolicyButton::OnClick() { Saves::PrivacyPolicy().SetValue(1); }

}  // namespace game

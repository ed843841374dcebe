#include "game/services/privacy_policy.h"

#include "engine/content/registry.h"
#include "engine/platform/browser.h"
#include "game/saves/saves.h"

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

void OpenPrivacyPolicyButton::OnClick() { engine::Browser::OpenUrl(_urlAndroid); }

void AcceptPrivacyPolicyButton::OnClick() { Saves::PrivacyPolicy().SetValue(1); }

}  // namespace game

#pragma once
// The remote switches: on every delivery of the remote configuration, each of the nine keys is
// written into its persisted switch (which saves and notifies only when the text changes), so the
// last received value also holds on later launches and before the service answers.
#include <array>
#include <string>

#include "engine/core/component.h"
#include "engine/core/scene_singleton.h"

namespace game {

class PrefsString;

class RemoteConfig : public engine::Component, public engine::SceneSingleton<RemoteConfig> {
public:
    struct Switch {
        const char* key;           // the remote key
        const char* defaultValue;  // what the service answers for a key it does not have
        PrefsString& (*target)();  // the persisted switch
    };
    // In the order they are written.
    static const std::array<Switch, 9>& Switches();

    // Writes every key's value (or its default) into its switch, logging
    // "Remote Configs Updated: <key> = <value>" for each.
    void OnRemoteConfigsUpdated();

protected:
    void Awake() override;
    void Start() override;
};

}  // namespace game

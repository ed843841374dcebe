#pragma once
// The real game with its services: the start-up scene (consent given) makes the ad component and
// the analytics sender, the level scene starts the analytics SDKs. The ad network fills every
// load in 0.1 s and its adverts last 1 s.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/services/services_system.h"
#include "game/core/game_events.h"
#include "game/core/saves/saves.h"
#include "game/ui/ui.h"
#include "support/analytics_events.h"
#include "support/game_services.h"
#include "support/game_test_world.h"

namespace game::services_test {

class GameWithServices : public ::testing::Test {
protected:
    explicit GameWithServices(test::QuickAds::Options ads = {}, test::TestWorldOptions options = {})
        : quick(ads), world(std::move(options)) {
        token = engine::Log::AddListener([this](engine::LogLevel, std::string_view t) { lines.emplace_back(t); });
    }
    ~GameWithServices() override { engine::Log::RemoveListener(token); }

    int Current() const { return UI::Instance() ? UI::Instance()->CurrentPanelId() : -1; }
    long Count(const std::string& line) const { return std::count(lines.begin(), lines.end(), line); }
    // From the start-up scene to the start panel of the level.
    bool Boot() {
        Saves::PrivacyPolicy().SetValue(1);
        if (!world->LoadScene(0)) return false;
        return WaitForStart();
    }
    bool WaitForStart() {
        const long starts = Count("Start");
        return world->StepUntil([&] { return Current() == int(PanelId::StartPanel) && Count("Start") > starts; }, 900);
    }
    // The first tap on the start panel: a finger down and up in the middle of the screen.
    void Tap() {
        ASSERT_NE(world->Find("Canvas/StartPanel/TapToPlay"), nullptr);
        const engine::Vec2 at{world->ScreenWidth() / 2.0f, world->ScreenHeight() / 2.0f};
        engine::Input::QueuePointer({0, engine::PointerEventType::Down, at});
        world.Frames(1);
        engine::Input::QueuePointer({0, engine::PointerEventType::Up, at});
        world.Frames(1);
    }
    engine::AdNetwork& Net() { return *engine::Services::Ads(); }

    test::QuickAds quick;
    test::GameTestWorld world;
    std::vector<std::string> lines;
    int token = 0;
};

}  // namespace game::services_test

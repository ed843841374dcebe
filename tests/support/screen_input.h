#pragma once
// Presses on-screen controls as a person (or a script driving the game) would: a finger down and up
// on the centre of a button that the --state-out snapshot lists as pressable right now.
//
//   ASSERT_TRUE(test::ClickShownButton(world, "Canvas/WinPanel/ContinueButton"));
//
// Header only: the support library is shared with the engine's tests.
#include <gtest/gtest.h>

#include <string>

#include "engine/content/state_dump.h"
#include "engine/input/input.h"
#include "support/test_world.h"

namespace test {

// The centre of a listed button; false (and a test failure naming what is listed) when the button
// is hidden, covered or not interactable.
inline bool ClickShownButton(TestWorld& world, const std::string& path) {
    const engine::Json buttons = engine::StateDump::Build()["buttons"];
    for (const auto& b : buttons)
        if (b["path"] == path) {
            const engine::Vec2 at{b["rect"][0].get<float>() + b["rect"][2].get<float>() / 2,
                                  b["rect"][1].get<float>() + b["rect"][3].get<float>() / 2};
            engine::Input::QueuePointer({0, engine::PointerEventType::Down, at});
            engine::Input::QueuePointer({0, engine::PointerEventType::Up, at});
            world.Frames(2);
            return true;
        }
    ADD_FAILURE() << "no pressable button " << path << " in " << buttons.dump();
    return false;
}

}  // namespace test

#pragma once
// The buttons a person could press right now: active, interactable, under a drawn canvas, not faded
// out by their groups and not covered where a finger would press them (their centre). The
// --state-out snapshot lists them, and the autoplay bot reads them as its eyes would.
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {
class Entity;
}

namespace game {

struct ShownButton {
    engine::Entity* entity = nullptr;
    std::string path;
    int panel = -1;                       // the PanelId of the panel it sits on, -1 for none
    std::vector<std::string> components;  // what the button does, by its handlers' type names
    std::string text;                     // its label, empty when it has none
    engine::Vec2 min{0, 0}, max{0, 0};    // screen rectangle, pixels from the bottom-left
    engine::Vec2 Centre() const { return (min + max) * 0.5f; }
    bool Has(const std::string& componentType) const;
};

std::vector<ShownButton> ShownButtons();

}  // namespace game

#pragma once
// One cell of the level strip on the start panel: a numbered ordinary level or a boss level shown
// by a picture, lit once reached, the current one animated, joined to its neighbours by lines.
#include "engine/core/component.h"
#include "engine/ui/sprite.h"
#include "game/core/enums.h"

namespace engine {
class Animator;
class Image;
class Text;
}  // namespace engine

namespace game {

class LevelPanleInfo : public engine::Component {
public:
    // "ImageLevel", "OffSprite", "OnSprite", "TextLevel", "Animator", "LeftLine", "RightLine",
    // "LevelPanelType"
    void Reflect(engine::Fields& f) override;

    engine::Ref<engine::Image> ImageLevel;
    engine::SpritePtr OffSprite, OnSprite;
    engine::Ref<engine::Text> TextLevel;
    engine::Ref<engine::Animator> Animator;
    engine::Ref<engine::Image> LeftLine, RightLine;
    game::LevelPanelType LevelPanelType = game::LevelPanelType::None;
};

}  // namespace game

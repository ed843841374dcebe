#pragma once
// Small widgets the screens reuse: the level caption, an element shown only from a given level on,
// the safe-area offset below a notch, an image that keeps its sprite's proportions and a spinning
// decoration.
#include <string>

#include "engine/core/component.h"
#include "engine/ui/sprite.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

// "关卡 N" (or "等级 N") with N the level being played, following the completed-level count.
class LevelCount : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;  // "_textLevel", "_isUpperCase"
    static std::string Caption(int levelComplete, bool isUpperCase);

protected:
    void OnEnable() override;

private:
    void Show(int levelComplete);
    engine::Ref<engine::Text> _textLevel;
    bool _isUpperCase = true;
};

// Hidden until the completed-level count reaches `_numLevelEnable`; shown for good from then on.
class ProgressLevelDisabler : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;  // "_numLevelEnable"

protected:
    void Start() override;

private:
    void OnLevelComplete(int n);
    int _numLevelEnable = 0;
};

// Moves the element down by the screen's unsafe top strip, in reference units.
class TopOffsetSafeArea : public engine::Component {
public:
    static constexpr float REFERENCE_HEIGHT = 1920.0f;
    // How far down an element moves on a screen `screenHeight` pixels tall with a safe area
    // `safeHeight` pixels tall.
    static float Offset(float screenHeight, float safeHeight);

protected:
    void Start() override;
};

// Keeps the image's aspect-ratio fitter at its sprite's proportions whenever the sprite changes.
class AspectRatioSize : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;  // "_bestAwardContent"

protected:
    void Update() override;

private:
    engine::Ref<engine::Image> _bestAwardContent;
    engine::SpritePtr _spriteLast;
};

// Turns its element about z at `_speed` degrees per second.
class RotateRectTransform : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;  // "_speed"

protected:
    void Update() override;

private:
    float _speed = 0;
};

}  // namespace game

/*
 * Keeps small interface elements in step with saved progress, screen size, sprite changes and
 * time. The level caption and the level-gated element both read the completed-level count once and
 * then follow its change event. The safe-area offset is applied a single time in Start, while the
 * proportion keeper and the spinner work in Update.
 */
#include "game/ui/hud_widgets.h"

#include <cstdint>

#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/aspect_ratio_fitter.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/safe_area.h"
#include "engine/ui/text.h"
#include "game/core/saves/saves.h"

namespace game {

ENGINE_REGISTER_COMPONENT(LevelCount);
ENGINE_REGISTER_COMPONENT(ProgressLevelDisabler);
ENGINE_REGISTER_COMPONENT(TopOffsetSafeArea);
ENGINE_REGISTER_COMPONENT(AspectRatioSize);
ENGINE_REGISTER_COMPONENT(RotateRectTransform);

void LevelCount::Reflect(engine::Fields& f) { f("_textLevel", _textLevel)("_isUpperCase", _isUpperCase); }

// A count of 4 gives level 5. The upper guard also keeps the addition from overflowing a signed
// int.
std::string LevelCount::Caption(int levelComplete, bool isUpperCase) {
    // The level being played; at the count's last value that level replays (as Saves::PlayingLevel).
    const int level = levelComplete < INT32_MAX ? levelComplete + 1 : levelComplete;
    return std::string(isUpperCase ? "关卡 " : "等级 ") + std::to_string(level);
}

void LevelCount::OnEnable() {
    Listen(Saves::LevelComplete().OnChanged, &LevelCount::Show);
    Show(Saves::LevelComplete().Value());
}

void LevelCount::Show(int levelComplete) {
    if (auto* t = _textLevel.Get()) t->text = Caption(levelComplete, _isUpperCase);
}

void ProgressLevelDisabler::Reflect(engine::Fields& f) { f("_numLevelEnable", _numLevelEnable); }

// With _numLevelEnable at 3, counts 0 to 2 hide the element and 3 leaves it on. The subscription
// has to keep working while the entity is inactive, because OnLevelComplete is what switches it
// back on.
void ProgressLevelDisabler::Start() {
    Listen(Saves::LevelComplete().OnChanged, &ProgressLevelDisabler::OnLevelComplete);
    if (Saves::LevelComplete().Value() < _numLevelEnable) GetEntity().SetActive(false);
}

void ProgressLevelDisabler::OnLevelComplete(int n) {
    if (n >= _numLevelEnable) GetEntity().SetActive(true);
}

// Converts the lost pixels to reference units: 2400 pixels tall with 2280 safe gives 1920 / 2400 *
// 120 = 96. The first test also prevents a division by zero.
float TopOffsetSafeArea::Offset(float screenHeight, float safeHeight) {
    if (screenHeight <= 0 || safeHeight >= screenHeight) return 0;
    return REFERENCE_HEIGHT / screenHeight * (screenHeight - safeHeight);
}

void TopOffsetSafeArea::Start() {
    const float h = float(engine::World::Get().ScreenHeight());
    const float offset = Offset(h, engine::SafeArea::Get().height);
    if (offset <= 0) return;
    engine::RectTransform& rt = engine::RequireRectTransform(*this);
    // The offset is taken from the current position, so running this twice would move the element
    // twice; Start runs it once.
    rt.SetAnchoredPosition(rt.AnchoredPosition() - engine::Vec2{0, offset});
}

void AspectRatioSize::Reflect(engine::Fields& f) { f("_bestAwardContent", _bestAwardContent); }

void AspectRatioSize::Update() {
    engine::Image* image = _bestAwardContent.Get();
    if (!image) return;
    const engine::SpritePtr& sprite = image->sprite;
    // Sprites are compared by name, so another sprite object with the same name does not count as
    // a change. A null sprite leaves the ratio alone but is remembered, so the next sprite sets it
    // again.
    if (sprite && (!_spriteLast || _spriteLast->name != sprite->name))
        if (auto* fitter = image->GetComponent<engine::AspectRatioFitter>()) fitter->aspectRatio = sprite->Aspect();
    _spriteLast = sprite;
}

void RotateRectTransform::Reflect(engine::Fields& f) { f("_speed", _speed); }

void RotateRectTransform::Update() {
    engine::Transform& t = GetTransform();
    // Scaled by frame time, so the speed does not depend on frame rate: 90 degrees per second over
    // 0.02 seconds adds 1.8 degrees. The next line resets x and y to zero.
    const float z = t.LocalEulerAngles().z + _speed * engine::Time::DeltaTime();
    t.SetLocalEulerAngles({0, 0, z});
}

}  // namespace game

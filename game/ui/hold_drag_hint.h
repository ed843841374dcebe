#pragma once
// The first-run hint of the start screen: a hand that presses, drags left and right and lets go,
// over and over, until a first run has been played to its end (a win or a loss; persisted in
// Saves.FirstRunPlayed). It runs on real time, so it keeps moving while the game is paused.
#include "engine/content/fields.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace game {

class HoldDragHint : public engine::Component {
public:
    // "_group" (everything the hint shows), "_hand" (the moving hand), "_press" (the mark under
    // the finger while it is down, optional),
    // "_travel" (reference units to each side), "_lift" (how high the hand rises between presses),
    // "_period" (seconds of one press, drag and release)
    void Reflect(engine::Fields& f) override;

    bool IsShowing() const;
    // Where the hand is `seconds` into the loop: offset from its authored place and its scale, and
    // how much of the press mark shows.
    struct Pose {
        engine::Vec2 offset{0, 0};
        float scale = 1;
        float press = 0;
    };
    Pose PoseAt(float seconds) const;

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    void MarkPlayed();
    void Show(bool on);
    void Apply(const Pose& pose);

    engine::Ref<engine::Entity> _group;
    engine::Ref<engine::RectTransform> _hand;
    engine::Ref<engine::Image> _press;
    float _travel = 220;
    float _lift = 60;
    float _period = 2.4f;

    engine::Vec2 _home{0, 0}, _pressHome{0, 0};  // authored places
    float _pressAlpha = 1;
    float _clock = 0;
};

}  // namespace game

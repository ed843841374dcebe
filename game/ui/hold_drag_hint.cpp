/*
 * Drives a hand and its press mark through a looping gesture computed purely from a clock. Awake
 * records the authored places and alpha and subscribes to the events that end a run; OnEnable
 * restarts the clock and shows or hides the group from the saved flag; Update advances the clock
 * and passes PoseAt's result to Apply while the group is active. Awake has to run before the first
 * Apply, because poses are offsets from the places it records.
 */
#include "game/ui/hold_drag_hint.h"

#include <cmath>

#include "engine/content/registry.h"
#include "engine/core/time.h"
#include "game/core/game_events.h"
#include "game/core/saves/saves.h"

namespace game {

ENGINE_REGISTER_COMPONENT(HoldDragHint);

namespace {
// Parts of one loop: the finger goes down, drags right, left and back to the middle, lets go.
constexpr float PRESS_END = 0.15f, DRAG_END = 0.85f;
}  // namespace

void HoldDragHint::Reflect(engine::Fields& f) {
    f("_group", _group)("_hand", _hand)("_press", _press)("_travel", _travel)("_lift", _lift)("_period", _period);
}

// At creation, so the mark is set even while the start panel is hidden during the run.
void HoldDragHint::Awake() {
    if (_hand) _home = _hand->AnchoredPosition();
    if (auto* press = _press.Get()) {
        // Read once, before Apply overwrites the colour: this is the mark's full strength, which
        // each pose scales down.
        _pressAlpha = press->color.a;
        if (auto* rt = press->GetComponent<engine::RectTransform>()) _pressHome = rt->AnchoredPosition();
    }
    Listen(GameEvents::OnGameWin, [this](int) { MarkPlayed(); });
    Listen(GameEvents::OnGameGateWin, [this](int) { MarkPlayed(); });
    Listen(GameEvents::OnGameLose, &HoldDragHint::MarkPlayed);
}

void HoldDragHint::OnEnable() {
    _clock = 0;
    Show(Saves::FirstRunPlayed().Value() == 0);
}

void HoldDragHint::MarkPlayed() {
    Saves::FirstRunPlayed().SetValue(1);
    Show(false);
}

void HoldDragHint::Show(bool on) {
    if (_group) _group->SetActive(on);
    if (on) Apply(PoseAt(0));
}

bool HoldDragHint::IsShowing() const { return _group && _group->ActiveInHierarchy(); }

HoldDragHint::Pose HoldDragHint::PoseAt(float seconds) const {
    // The lower bound keeps the division finite when the authored period is zero or negative.
    const float period = std::max(_period, 0.1f);
    // Keeps the fractional part of the loop count: with a period of 2.4, 3 seconds is 1.25 loops,
    // so p is 0.25, in the drag part.
    const float p = seconds / period - std::floor(seconds / period);
    Pose pose;
    if (p < PRESS_END) {
        const float k = p / PRESS_END;  // 0 up .. 1 down
        pose.offset.y = _lift * (1 - k);
        pose.scale = 1 - 0.15f * k;
        pose.press = k;
    } else if (p < DRAG_END) {
        const float k = (p - PRESS_END) / (DRAG_END - PRESS_END);
        // One whole sine wave: k = 0.25 is full right, 0.5 the middle, 0.75 full left. It starts
        // and ends at x = 0, so the drag joins the press and the release without a jump.
        pose.offset.x = _travel * std::sin(6.2831853f * k);
        pose.scale = 0.85f;
        pose.press = 1;
    } else {
        const float k = (p - DRAG_END) / (1 - DRAG_END);  // 0 down .. 1 up
        pose.offset.y = _lift * k;
        pose.scale = 0.85f + 0.15f * k;
        pose.press = 1 - k;
    }
    return pose;
}

void HoldDragHint::Apply(const Pose& pose) {
    if (auto* hand = _hand.Get()) {
        // Placed from the authored position, not the current one, so offsets do not add up from
        // frame to frame.
        hand->SetAnchoredPosition(_home + pose.offset);
        hand->GetTransform().SetLocalScale(engine::Vec3(pose.scale));
    }
    if (auto* press = _press.Get()) {
        // The mark stays under the finger as it drags.
        if (auto* rt = press->GetComponent<engine::RectTransform>()) rt->SetAnchoredPosition(_pressHome + engine::Vec2{pose.offset.x, 0});
        press->color.a = _pressAlpha * pose.press;
    }
}

void HoldDragHint::Update() {
    if (!IsShowing()) return;
    _clock += engine::Time::UnscaledDeltaTime();
    Apply(PoseAt(_clock));
}

}  // namespace game

#pragma once
// The primary pointer (left mouse button or first touch) and the keyboard, sampled once per frame
// in the input phase. Positions are logical screen pixels with the origin at the bottom-left.
// Scripted input (--input) feeds the same state, so the game cannot tell it from a mouse.
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

enum class PointerEventType { Down, Move, Up };

struct PointerEvent {
    double time = 0;  // game seconds (scripts); ignored for live events
    PointerEventType type = PointerEventType::Down;
    Vec2 position{0, 0};
};

namespace Input {
// Pointer (button 0 = primary; other buttons only in a window).
bool GetMouseButtonDown(int button = 0);  // went down this frame
bool GetMouseButton(int button = 0);      // held
bool GetMouseButtonUp(int button = 0);    // went up this frame
Vec2 MousePosition();
Vec2 MouseDelta();  // movement since last frame
bool PointerPresent();  // false headless without input until the first event

// Keyboard by SDL key name ("Space", "F11", "A", "Escape").
bool GetKey(const std::string& name);
bool GetKeyDown(const std::string& name);
bool GetKeyUp(const std::string& name);

// Live and scripted feeds. Events queued here are applied at the next input phase, in order.
void QueuePointer(const PointerEvent& e);
void QueueKey(const std::string& name, bool down);
// A press or release of any button (0 primary, 1 right, 2 middle); only button 0 moves the pointer.
void QueueButton(int button, bool down, const Vec2& position);
// A script of pointer events by game time, loaded from JSON: [{"t":0.5,"type":"down","x":270,"y":480}, ...].
// Returns false with `error` for bad input. Events are applied in the input phase of the first
// frame whose game time has reached their "t".
bool LoadScript(const std::string& path, std::string* error);
bool SetScript(std::vector<PointerEvent> events, std::string* error);
// Applied by the input system each frame; exposed for the frame loop and tests.
void BeginFrame(double gameTime);
void Reset();
}  // namespace Input

}  // namespace engine

#pragma once
// The primary pointer (left mouse button or first touch) and the keyboard, sampled once per frame
// in the input phase. Positions are logical screen pixels with the origin at the bottom-left.
// Scripted input (--input) feeds the same state, so the game cannot tell it from a mouse.
// Keys: GetKeyDown("F11"), GetKeyDown("Escape"), GetKey("Left Alt").
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

enum class PointerEventType { Down, Move, Up };

struct PointerEvent {
    double time = 0;  // seconds of the run (scripts); ignored for live events
    PointerEventType type = PointerEventType::Down;
    Vec2 position{0, 0};
};

// One event of an input script: the pointer, a key, or the window's focus and minimised state.
struct ScriptEvent {
    enum class Kind { Pointer, KeyDown, KeyUp, Focus, Minimized } kind = Kind::Pointer;
    PointerEvent pointer;  // its time is the event's time
    std::string key;       // SDL key name
    bool on = true;        // Focus: gained; Minimized: minimised
};

namespace Input {
// Pointer (button 0 = primary; other buttons only in a window). Every press and release queued
// before a frame's input phase counts in that frame, so a press and its release can both fall in
// one frame (down and up true, not held), and a fast finger can put several taps in one.
bool GetMouseButtonDown(int button = 0);  // went down this frame
bool GetMouseButton(int button = 0);      // down after this frame's events
bool GetMouseButtonUp(int button = 0);    // went up this frame
int GetMouseButtonDownCount(int button = 0);  // presses this frame
int GetMouseButtonUpCount(int button = 0);    // releases this frame
// The primary pointer's presses and releases this frame, in order, each where it happened.
const std::vector<PointerEvent>& PointerEdges();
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
// Window state, live or scripted: losing the focus or being minimised pauses the engine
// (engine/core/pause.h) until it comes back.
void QueueFocus(bool focused);
void QueueMinimized(bool minimized);
// A script of events by seconds of the run (unscaled, so a paused game still gets them), from JSON:
//   {"t": 0.5, "type": "down" | "move" | "up", "x": 270, "y": 480}     the pointer
//   {"t": 1.0, "type": "key-down" | "key-up" | "key", "key": "Escape"}  "key" presses and releases
//   {"t": 2.0, "type": "focus-lost" | "focus-gained" | "minimized" | "restored"}
// Returns false with `error` for bad input. Events are applied in the input phase of the first
// frame whose run time has reached their "t".
bool LoadScript(const std::string& path, std::string* error);
bool SetScript(std::vector<PointerEvent> events, std::string* error);
bool SetScript(std::vector<ScriptEvent> events, std::string* error);
// Applied by the input system each frame; exposed for the frame loop and tests.
void BeginFrame(double runTime);
void Reset();
}  // namespace Input

}  // namespace engine

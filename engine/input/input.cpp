/*
 * Collects pointer, key and window events in queues and turns them into per-frame input state that
 * game code can poll. The Queue functions and the loaded script only append; BeginFrame moves
 * script events that have come due into the same queues, then applies them, so scripted and live
 * input take one path. All of it lives in the single State returned by S(). BeginFrame must run
 * once per frame before the getters are read, because it clears the previous frame's edges and
 * counts before producing new ones.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/pause.h"

namespace engine::Input {

namespace {
constexpr int ButtonCount = 3;

// One pointer event waiting for BeginFrame. With hasPosition false the position is ignored, so the
// event changes a button without moving the pointer or marking it present.
struct QueuedPointer {
    int button = 0;
    PointerEventType type = PointerEventType::Move;
    Vec2 position{0, 0};
    bool hasPosition = true;
};

// A key: its state and this frame's edges.
struct Edge {
    // Down and up last one frame and are cleared by BeginFrame, while held carries over until an
    // opposite event is applied.
    bool held = false, down = false, up = false;
};

// A pointer button: whether it is down after this frame's events, and how often it went down and
// up during them.
struct Button {
    bool held = false;
    int downs = 0, ups = 0;
};

struct State {
    std::deque<QueuedPointer> pointerQueue;
    std::deque<std::pair<std::string, bool>> keyQueue;
    // Pairs a pause reason with whether it now holds, in arrival order, so the last entry for a
    // reason wins.
    std::deque<std::pair<PauseReason, bool>> windowQueue;
    std::vector<ScriptEvent> script;
    // Index of the first script event not yet queued; it relies on the script being sorted by
    // time.
    std::size_t scriptNext = 0;
    Button buttons[ButtonCount];
    std::vector<PointerEvent> primaryEdges;  // this frame's presses and releases of button 0
    std::map<std::string, Edge> keys;
    Vec2 position{0, 0}, previous{0, 0};
    bool present = false;
};

State& S() {
    static State s;
    return s;
}

// Every queued event takes effect this frame, in order: a finger (or a script) that presses and
// releases faster than the frame rate has each press and release counted, none held back.
void ApplyPointerQueue(State& s) {
    for (const QueuedPointer& e : s.pointerQueue) {
        if (e.hasPosition) {
            s.position = e.position;
            s.present = true;
        }
        if (e.type == PointerEventType::Move) continue;
        // Out-of-range buttons are folded onto the nearest valid one, so 7 counts as button 2 and
        // -1 as button 0. The getters instead report nothing for such indices.
        const int b = std::clamp(e.button, 0, ButtonCount - 1);
        const bool down = e.type == PointerEventType::Down;
        Button& button = s.buttons[b];
        // Comparing with held keeps presses and releases alternating. From a released button,
        // down, down, up, down gives 2 downs and 1 up, and leaves it held.
        if (down == button.held) continue;  // a repeated press, or a release without a press
        button.held = down;
        ++(down ? button.downs : button.ups);
        // Records the position as of this event, which may differ from the frame's final position
        // when later moves are in the same queue.
        if (b == 0) s.primaryEdges.push_back({0, e.type, s.position});
    }
    s.pointerQueue.clear();
}

// Applies keys in order until one would need a second edge in this frame, then leaves that event
// and everything behind it queued. For A down, A up, B down, the first frame sees A go down; the
// next sees A go up and B go down. Thus a quick tap still shows as held for a frame, unlike
// pointer buttons, which are counted.
void ApplyKeyQueue(State& s) {
    std::map<std::string, bool> edged;
    std::size_t applied = 0;
    for (; applied < s.keyQueue.size(); ++applied) {
        auto& [name, down] = s.keyQueue[applied];
        // Stopping here rather than skipping ahead keeps the order between different keys.
        if (edged[name]) break;
        Edge& k = s.keys[name];
        // An event that matches the current state, such as key repeat, is consumed without making
        // an edge.
        if (down == k.held) continue;
        edged[name] = true;
        k.held = down;
        (down ? k.down : k.up) = true;
    }
    s.keyQueue.erase(s.keyQueue.begin(), s.keyQueue.begin() + static_cast<std::ptrdiff_t>(applied));
}

// Looks up without inserting, so asking about a key that has had no event yields null and the
// getters answer false.
const Edge* Key(const std::string& name) {
    auto& keys = S().keys;
    auto it = keys.find(name);
    return it == keys.end() ? nullptr : &it->second;
}

bool ValidButton(int b) { return b >= 0 && b < ButtonCount; }
}  // namespace

// True even if the button was also released within the frame, in which case GetMouseButton is
// already false.
bool GetMouseButtonDown(int button) { return GetMouseButtonDownCount(button) > 0; }
bool GetMouseButton(int button) { return ValidButton(button) && S().buttons[button].held; }
bool GetMouseButtonUp(int button) { return GetMouseButtonUpCount(button) > 0; }
int GetMouseButtonDownCount(int button) { return ValidButton(button) ? S().buttons[button].downs : 0; }
int GetMouseButtonUpCount(int button) { return ValidButton(button) ? S().buttons[button].ups : 0; }
// The list is emptied and refilled by BeginFrame, so callers that need it longer must copy it.
const std::vector<PointerEvent>& PointerEdges() { return S().primaryEdges; }
Vec2 MousePosition() { return S().position; }
Vec2 MouseDelta() { return S().position - S().previous; }
bool PointerPresent() { return S().present; }

bool GetKey(const std::string& name) {
    auto* k = Key(name);
    return k && k->held;
}
bool GetKeyDown(const std::string& name) {
    auto* k = Key(name);
    return k && k->down;
}
bool GetKeyUp(const std::string& name) {
    auto* k = Key(name);
    return k && k->up;
}

void QueuePointer(const PointerEvent& e) { S().pointerQueue.push_back({0, e.type, e.position, true}); }

// Buttons other than 0 are queued without a position, so they leave the pointer where it was.
void QueueButton(int button, bool down, const Vec2& position) {
    S().pointerQueue.push_back({button, down ? PointerEventType::Down : PointerEventType::Up, position, button == 0});
}

void QueueKey(const std::string& name, bool down) { S().keyQueue.emplace_back(name, down); }

// The pause reason holds while focus is missing, hence the negation; minimized is passed through
// as it is.
void QueueFocus(bool focused) { S().windowQueue.emplace_back(PauseReason::Focus, !focused); }
void QueueMinimized(bool minimized) { S().windowQueue.emplace_back(PauseReason::Minimized, minimized); }

// Replaces the script and restarts it from its first event. A rejected list leaves the current
// script in place.
bool SetScript(std::vector<ScriptEvent> events, std::string* error) {
    for (std::size_t i = 0; i < events.size(); ++i) {
        // Written as a negated comparison so that NaN is rejected too; it would break the ordering
        // the sort depends on.
        if (!(events[i].pointer.time >= 0)) {
            if (error) *error = "input script: event " + std::to_string(i) + ": time must be 0 or more";
            return false;
        }
    }
    // Stability matters: events with equal times keep their given order, so the down and up made
    // from one "key" entry stay in sequence.
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.pointer.time < b.pointer.time; });
    S().script = std::move(events);
    S().scriptNext = 0;
    return true;
}

bool SetScript(std::vector<PointerEvent> events, std::string* error) {
    std::vector<ScriptEvent> all;
    for (const PointerEvent& e : events) all.push_back({ScriptEvent::Kind::Pointer, e, {}, true});
    return SetScript(std::move(all), error);
}

bool LoadScript(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path + ": cannot be read";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The arguments turn exceptions off and allow comments, so malformed text comes back as a
    // discarded value, checked below.
    nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false, true);
    auto fail = [&](const std::string& where, const std::string& what) {
        if (error) *error = path + ": " + where + ": " + what;
        return false;
    };
    if (doc.is_discarded()) return fail("/", "not valid JSON");
    if (!doc.is_array()) return fail("/", "expected an array of events");
    std::vector<ScriptEvent> events;
    for (std::size_t i = 0; i < doc.size(); ++i) {
        const auto& e = doc[i];
        // Error locations are paths into the document, such as "/3/t" for the time of the fourth
        // event.
        std::string at = "/" + std::to_string(i);
        if (!e.is_object()) return fail(at, "expected an object");
        if (!e.contains("t") || !e["t"].is_number()) return fail(at + "/t", "expected a number");
        const char* kinds = "\"down\", \"move\", \"up\", \"key-down\", \"key-up\", \"key\", \"focus-lost\", "
                            "\"focus-gained\", \"minimized\" or \"restored\"";
        if (!e.contains("type") || !e["type"].is_string()) return fail(at + "/type", std::string("expected ") + kinds);
        std::string type = e["type"].get<std::string>();
        ScriptEvent ev;
        ev.pointer.time = e["t"].get<double>();
        if (!(ev.pointer.time >= 0)) return fail(at + "/t", "time must be 0 or more");
        // Collects the members allowed for this event type; each branch adds its own, and whatever
        // else is present is refused below.
        std::vector<std::string> members = {"t", "type"};
        if (type == "down" || type == "move" || type == "up") {
            for (const char* k : {"x", "y"})
                if (!e.contains(k) || !e[k].is_number()) return fail(at + "/" + k, "expected a number");
            ev.pointer.type = type == "down" ? PointerEventType::Down : type == "move" ? PointerEventType::Move : PointerEventType::Up;
            ev.pointer.position = {e["x"].get<float>(), e["y"].get<float>()};
            // 1e39 is a fine JSON number but no float: it would put the pointer at infinity.
            if (!std::isfinite(ev.pointer.position.x)) return fail(at + "/x", "expected a number in float range");
            if (!std::isfinite(ev.pointer.position.y)) return fail(at + "/y", "expected a number in float range");
            members.insert(members.end(), {"x", "y"});
        } else if (type == "key-down" || type == "key-up" || type == "key") {
            if (!e.contains("key") || !e["key"].is_string() || e["key"].get<std::string>().empty())
                return fail(at + "/key", "expected a key name such as \"Escape\" or \"F11\"");
            ev.kind = type == "key-up" ? ScriptEvent::Kind::KeyUp : ScriptEvent::Kind::KeyDown;
            ev.key = e["key"].get<std::string>();
            members.push_back("key");
        } else if (type == "focus-lost" || type == "focus-gained") {
            ev.kind = ScriptEvent::Kind::Focus;
            ev.on = type == "focus-gained";
        } else if (type == "minimized" || type == "restored") {
            ev.kind = ScriptEvent::Kind::Minimized;
            ev.on = type == "minimized";
        } else {
            return fail(at + "/type", std::string("expected ") + kinds + ", got \"" + type + "\"");
        }
        for (auto it = e.begin(); it != e.end(); ++it)
            if (std::find(members.begin(), members.end(), it.key()) == members.end()) return fail(at + "/" + it.key(), "unknown member");
        events.push_back(ev);
        if (type == "key") {
            // Released in the following frame: the key queue applies one edge per key and frame.
            ev.kind = ScriptEvent::Kind::KeyUp;
            events.push_back(ev);
        }
    }
    return SetScript(std::move(events), error);
}

void BeginFrame(double runTime) {
    State& s = S();
    s.previous = s.position;
    bool wasPresent = s.present;
    for (auto& b : s.buttons) b.downs = b.ups = 0;
    s.primaryEdges.clear();
    for (auto& [name, k] : s.keys) k.down = k.up = false;
    // Queues everything due by runTime, so a long frame may take several events at once. With
    // events at 0, 0.01 and 0.02 and a runTime of 0.016, the first two are queued and the third
    // waits.
    while (s.scriptNext < s.script.size() && s.script[s.scriptNext].pointer.time <= runTime) {
        const ScriptEvent& e = s.script[s.scriptNext++];
        switch (e.kind) {
            case ScriptEvent::Kind::Pointer: QueuePointer(e.pointer); break;
            case ScriptEvent::Kind::KeyDown: QueueKey(e.key, true); break;
            case ScriptEvent::Kind::KeyUp: QueueKey(e.key, false); break;
            case ScriptEvent::Kind::Focus: QueueFocus(e.on); break;
            case ScriptEvent::Kind::Minimized: QueueMinimized(e.on); break;
        }
    }
    for (auto& [reason, on] : s.windowQueue) Pause::Set(reason, on);
    s.windowQueue.clear();
    ApplyPointerQueue(s);
    if (!wasPresent) s.previous = s.position;  // a pointer that just appeared has not moved
    ApplyKeyQueue(s);
}

// Drops the script, queued events and held buttons and keys together. Pause reasons already handed
// to Pause are not changed here.
void Reset() { S() = State{}; }

}  // namespace engine::Input

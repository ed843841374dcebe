// The input phase: with a window, the one place that pumps SDL's events (pointer, touch, keys,
// window size, focus, minimising and close); then queued and scripted events become this frame's state.
#include <SDL.h>

#include "engine/core/log.h"
#include "engine/core/system.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"

namespace engine {

// Input() runs two steps in order: Pump() drains SDL's queue into Input's own queue, then
// BeginFrame turns that queue into the frame's state. Nothing here changes pointer or key state
// directly, so live events and scripted ones go through the same path.
class InputSystem : public System {
public:
    explicit InputSystem(World&) { Input::Reset(); }
    int Order() const override { return -1000; }
    void Input() override {
        // Without SDL's video there is no event queue to poll, so a headless run skips straight to
        // BeginFrame and is driven by queued and scripted events. Pumping first lets a click that
        // is already waiting count in this frame rather than the next.
        if (SDL_WasInit(SDL_INIT_VIDEO)) Pump();
        Input::BeginFrame(Time::UnscaledTime());
    }

private:
    // SDL measures window y downward from the top edge, so it is flipped here: in a window 960
    // high, y = 100 becomes 860.
    Vec2 Logical(float x, float y) const {
        return {x, static_cast<float>(GetWorld().ScreenHeight()) - y};
    }
    void Pump() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    GetWorld().RequestQuit();
                    break;
                case SDL_WINDOWEVENT:
                    switch (e.window.event) {
                        case SDL_WINDOWEVENT_SIZE_CHANGED: GetWorld().SetScreenSize(e.window.data1, e.window.data2); break;
                        case SDL_WINDOWEVENT_CLOSE: GetWorld().RequestQuit(); break;
                        case SDL_WINDOWEVENT_FOCUS_LOST: Input::QueueFocus(false); break;
                        case SDL_WINDOWEVENT_FOCUS_GAINED: Input::QueueFocus(true); break;
                        case SDL_WINDOWEVENT_MINIMIZED: Input::QueueMinimized(true); break;
                        // A minimised window can come back either restored or maximised, so both
                        // clear the minimised state; otherwise the pause could outlast the return.
                        case SDL_WINDOWEVENT_RESTORED:
                        case SDL_WINDOWEVENT_MAXIMIZED: Input::QueueMinimized(false); break;
                        default: break;
                    }
                    break;
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP: {
                    // SDL also reports touches as mouse events under this id. The finger cases
                    // below already queue them, so letting these through would count each tap
                    // twice.
                    if (e.button.which == SDL_TOUCH_MOUSEID) break;
                    // Maps SDL's buttons to the engine's 0, 1 and 2. Extra buttons become -1 and
                    // are dropped.
                    int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                          : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
                    if (b >= 0)
                        Input::QueueButton(b, e.type == SDL_MOUSEBUTTONDOWN, Logical(float(e.button.x), float(e.button.y)));
                    break;
                }
                case SDL_MOUSEMOTION:
                    if (e.motion.which != SDL_TOUCH_MOUSEID)
                        Input::QueuePointer({0, PointerEventType::Move, Logical(float(e.motion.x), float(e.motion.y))});
                    break;
                case SDL_FINGERDOWN:
                case SDL_FINGERMOTION:
                case SDL_FINGERUP: {
                    // The first finger down is the primary pointer until it lifts.
                    if (e.type == SDL_FINGERDOWN && finger_ < 0) finger_ = static_cast<long long>(e.tfinger.fingerId);
                    // Further fingers are ignored while one is tracked, so a second touch cannot
                    // make the pointer jump.
                    if (static_cast<long long>(e.tfinger.fingerId) != finger_) break;
                    // Touch positions arrive as fractions of the window with y downward. In a 540
                    // by 960 window, (0.25, 0.25) becomes (135, 720).
                    Vec2 p{e.tfinger.x * float(GetWorld().ScreenWidth()), (1.0f - e.tfinger.y) * float(GetWorld().ScreenHeight())};
                    PointerEventType t = e.type == SDL_FINGERDOWN ? PointerEventType::Down
                                       : e.type == SDL_FINGERUP   ? PointerEventType::Up
                                                                  : PointerEventType::Move;
                    Input::QueuePointer({0, t, p});
                    // Released only after the Up is queued. A finger that is still resting on the
                    // screen does not take over; the next finger down does.
                    if (e.type == SDL_FINGERUP) finger_ = -1;
                    break;
                }
                case SDL_KEYDOWN:
                case SDL_KEYUP:
                    // Auto-repeat is dropped so that holding a key gives one press, not a stream
                    // of them.
                    if (!e.key.repeat) Input::QueueKey(SDL_GetKeyName(e.key.keysym.sym), e.type == SDL_KEYDOWN);
                    break;
                default: break;
            }
        }
    }
    // -1 means that no finger is being tracked.
    long long finger_ = -1;
};

ENGINE_REGISTER_SYSTEM(InputSystem);

}  // namespace engine

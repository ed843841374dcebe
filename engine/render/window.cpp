/*
 * Opens and sizes the game window through SDL, and stores its placement as JSON. Open sets the
 * context attributes, creates a hidden window and its OpenGL context, and the first Swap makes the
 * window visible. The size changes go through SetWindowedSize or SetFullscreen, which between them
 * keep the windowed size remembered while the window fills the screen. Placement reads that state
 * back, and WindowMemory's Save and Load carry it between runs.
 */
#include "engine/render/window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/platform/atomic_file.h"

namespace engine {

// Writes to error without testing it, so the caller must pass a valid pointer.
std::unique_ptr<Window> Window::Open(int width, int height, const std::string& title, std::string* error) {
#ifdef __linux__
    // Asking SDL without any display only makes the Wayland probe print noise.
    auto set = [](const char* name) { return SDL_getenv(name) && *SDL_getenv(name); };
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) {
        *error = "no display available (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return nullptr;
    }
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        *error = std::string("no display available (") + SDL_GetError() + ")";
        return nullptr;
    }
    // SDL falls back to its window-less drivers when there is no display; only an explicit
    // SDL_VIDEODRIVER may choose them.
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    // A driver without a window counts as no display unless it was asked for by name, as a
    // headless run would do with SDL_VIDEODRIVER=offscreen.
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(requested && driver == requested)) {
        *error = "no display available (no X11 or Wayland display)";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches arrive once, as touches
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    auto w = std::unique_ptr<Window>(new Window());
    w->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (!w->window_) {
        *error = std::string("cannot create the window (") + SDL_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        *error = std::string("cannot create an OpenGL 3.3 core context (") + SDL_GetError() + ")";
        return nullptr;  // the destructor closes the window
    }
    // The version is major times ten plus minor, so 3.1 reads as 31 and is refused. The query
    // needs a current context, which the creation above has provided.
    if (epoxy_gl_version() < 33) {
        *error = "OpenGL 3.3 is required, the driver offers " + std::to_string(epoxy_gl_version() / 10) + "." +
                 std::to_string(epoxy_gl_version() % 10);
        return nullptr;
    }
    SDL_GL_SetSwapInterval(0);
    // Gives a first size to come back to, in case full screen is entered later.
    w->windowedWidth_ = width;
    w->windowedHeight_ = height;
    return w;
}

// The context goes before the window it draws to. Both may be null when Open gave up halfway.
Window::~Window() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::LogicalSize(int& width, int& height) const { SDL_GetWindowSize(window_, &width, &height); }

void Window::DrawableSize(int& width, int& height) const { SDL_GL_GetDrawableSize(window_, &width, &height); }

void Window::ToggleFullscreen() { SetFullscreen(!fullscreen_); }

void Window::SetFullscreen(bool on) {
    // Besides saving work, this keeps a repeated call in full screen from storing the screen's
    // size as the windowed one.
    if (on == fullscreen_) return;
    // Read before the switch, because afterwards SDL reports the full-screen size.
    if (on) SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
    fullscreen_ = on;
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!on) SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
}

namespace {
constexpr int TitleBarRoom = 48;  // the usable area does not count the window's own frame
constexpr int MinWidth = 180, MinHeight = 320;

// Fills area with the part of the window's display left free by panels; false when SDL cannot tell
// or the area is empty.
bool Usable(SDL_Window* window, SDL_Rect& area) {
    int display = SDL_GetWindowDisplayIndex(window);
    return display >= 0 && SDL_GetDisplayUsableBounds(display, &area) == 0 && area.w > 0 && area.h > 0;
}
}  // namespace

// In full screen the size is just stored, and SetFullscreen(false) applies it on the way back.
void Window::SetWindowedSize(int width, int height) {
    windowedWidth_ = width;
    windowedHeight_ = height;
    if (!fullscreen_) SDL_SetWindowSize(window_, width, height);
}

bool Window::FitToDisplay() {
    SDL_Rect area;
    if (!Usable(window_, area)) return false;
    int h = std::max(MinHeight, area.h - TitleBarRoom);
    // Adding half the divisor rounds to the nearest: a usable height of 1040 gives h = 992 and w =
    // 8936 / 16 = 558.
    int w = (h * 9 + 8) / 16;
    // On a narrow display the width leads instead: 400 units wide gives h = 6404 / 9 = 711. The
    // minimum width may still exceed a very small area.
    if (w > area.w) {
        w = std::max(MinWidth, area.w);
        h = (w * 16 + 4) / 9;
    }
    SetWindowedSize(w, h);
    // The max keeps the top edge from rising above the usable area when the minimum height is
    // taller than it.
    SDL_SetWindowPosition(window_, area.x + (area.w - w) / 2, area.y + std::max(0, (area.h - h) / 2));
    return true;
}

void Window::Apply(const WindowPlacement& p) {
    int w = std::max(p.width, MinWidth), h = std::max(p.height, MinHeight);
    SDL_Rect area;
    // One factor for both sides, never above 1, so a small window is not enlarged. With 848 usable
    // units of height, 900 by 1600 gets k = 800 / 1600 = 0.5 and becomes 450 by 800, provided the
    // width fits. The minimums below can bend the shape on tiny displays.
    if (Usable(window_, area)) {
        // A window kept from a bigger screen shrinks to this one, keeping its shape.
        float k = std::min({1.0f, float(area.w) / float(w), float(area.h - TitleBarRoom) / float(h)});
        if (k < 1) {
            w = std::max(MinWidth, int(float(w) * k));
            h = std::max(MinHeight, int(float(h) * k));
        }
    }
    SetWindowedSize(w, h);
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    // Comes after the resize, since entering full screen records the window's current size as the
    // one to return to.
    SetFullscreen(p.fullscreen);
}

// In full screen SDL would report the screen's size, so the remembered windowed size is given
// instead.
WindowPlacement Window::Placement() const {
    WindowPlacement p;
    if (fullscreen_) {
        p.width = windowedWidth_;
        p.height = windowedHeight_;
    } else {
        SDL_GetWindowSize(window_, &p.width, &p.height);
    }
    p.fullscreen = fullscreen_;
    return p;
}

void Window::Swap() {
    SDL_GL_SwapWindow(window_);
    // Showing after the swap means the window appears with a finished frame in it.
    if (!shown_) {
        SDL_ShowWindow(window_);
        shown_ = true;
    }
}

namespace WindowMemory {
// An empty result means the caller has to choose a size itself. warning is written on a failed
// read or bad content, so it must not be null; a missing file leaves it alone.
std::optional<WindowPlacement> Load(const std::string& path, std::string* warning) {
    std::string text, error;
    auto status = AtomicFile::Read(path, text, &error);
    if (status == AtomicFile::ReadStatus::Missing) return std::nullopt;
    if (status == AtomicFile::ReadStatus::Failed) {
        *warning = path + ": " + error;
        return std::nullopt;
    }
    // With exceptions turned off, broken JSON yields a discarded value, which is not an object and
    // so fails the first number test below.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    auto number = [&](const char* k) { return j.is_object() && j.contains(k) && j[k].is_number_integer(); };
    // The type tests must stay ahead of the get calls, which throw on a wrong type. Reading as
    // long long checks a huge number before it is narrowed to int; 16384 itself is accepted.
    if (!number("width") || !number("height") || !j.contains("fullscreen") || !j["fullscreen"].is_boolean() ||
        j["width"].get<long long>() < MinWidth || j["height"].get<long long>() < MinHeight ||
        j["width"].get<long long>() > 16384 || j["height"].get<long long>() > 16384) {
        std::string aside = AtomicFile::MoveAside(path, &error);
        *warning = path + ": not a window placement (" + (aside.empty() ? error : "kept as " + aside) + ")";
        return std::nullopt;
    }
    return WindowPlacement{j["width"].get<int>(), j["height"].get<int>(), j["fullscreen"].get<bool>()};
}

// The keys and types must match what Load asks for, or the next run sets the file aside.
bool Save(const std::string& path, const WindowPlacement& p, std::string* error) {
    nlohmann::json j = {{"width", p.width}, {"height", p.height}, {"fullscreen", p.fullscreen}};
    return AtomicFile::Write(path, j.dump(1) + "\n", error);
}
}  // namespace WindowMemory

}  // namespace engine

#pragma once
// The game window: SDL2 with an OpenGL 3.3 core context, high-DPI aware, resizable, vertical sync
// off (the app paces frames). Its logical size (window points) is the logical screen. It opens
// hidden and shows itself with the first drawn frame, so a size chosen after opening never flickers.
#include <memory>
#include <optional>
#include <string>

struct SDL_Window;

namespace engine {

// What a player arranged: the size of the window (in points, kept while in full screen) and
// whether it fills the screen. Remembered between runs.
struct WindowPlacement {
    int width = 0, height = 0;
    bool fullscreen = false;
};

class Window {
public:
    // Null with `error` when there is no display or no usable OpenGL 3.3 context.
    static std::unique_ptr<Window> Open(int width, int height, const std::string& title, std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void LogicalSize(int& width, int& height) const;
    void DrawableSize(int& width, int& height) const;
    void ToggleFullscreen();
    void SetFullscreen(bool on);
    bool Fullscreen() const { return fullscreen_; }
    // The tallest portrait 9:16 window that fits the usable area of its display (below panels and
    // title bar), centred on it. False when the display cannot be asked.
    bool FitToDisplay();
    // Applies a remembered placement, shrunk to fit the display when it has become smaller.
    void Apply(const WindowPlacement& placement);
    WindowPlacement Placement() const;
    void Swap();
    SDL_Window* Handle() const { return window_; }

private:
    Window() = default;
    void SetWindowedSize(int width, int height);
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool fullscreen_ = false;
    bool shown_ = false;
    int windowedWidth_ = 0, windowedHeight_ = 0;  // the size to come back to from full screen
};

// The placement file ("window.json" in the data folder). A missing file is nothing; a damaged one
// is set aside with a warning (the game then opens a window that fits the display).
namespace WindowMemory {
std::optional<WindowPlacement> Load(const std::string& path, std::string* warning);
bool Save(const std::string& path, const WindowPlacement& placement, std::string* error);
}  // namespace WindowMemory

}  // namespace engine

#pragma once
// The game window: SDL2 with an OpenGL 3.3 core context, high-DPI aware, resizable, vertical sync
// off (the app paces frames). Its logical size (window points) is the logical screen.
#include <memory>
#include <string>

struct SDL_Window;

namespace engine {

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
    bool Fullscreen() const { return fullscreen_; }
    void Swap();
    SDL_Window* Handle() const { return window_; }

private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool fullscreen_ = false;
};

}  // namespace engine

#pragma once
// Window: the SDL window with its GLES 3 context. Under SDL_VIDEODRIVER=offscreen it renders
// into an EGL pbuffer, so tests and benchmarks run without a display.
#include <memory>
#include <string>

#include "../engine/Math.h"

struct SDL_Window;

namespace engine {

struct WindowOptions {
    std::string title = "Racer";
    /// Window size in screen points (portrait phone by default).
    int width = 540;
    int height = 960;
    bool resizable = true;
    /// Wait for the display's refresh on swap (ignored where the driver cannot).
    bool vsync = true;
};

/// Marks a live GL context; renderers hold a weak_ptr so they skip GL calls once it is gone.
struct GlContextToken {};

class Window {
public:
    /// Opens the window and its context (GLES 3 over EGL or the platform's GL ES path); nullptr
    /// and a message in `error` when SDL or the driver refuses.
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Size of the GL drawable in pixels (what the screen and the interface are laid out in).
    Vector2 drawableSize() const;
    /// Size in window points (mouse coordinates); differs from the drawable on high-DPI screens.
    Vector2 windowSize() const;
    /// Presents the frame drawn since the last swap.
    void Swap();
    /// Waits until everything drawn so far is in the framebuffer (benchmarks time frames).
    void Finish();
    /// Makes the window's context current on this thread.
    void MakeCurrent();
    /// The driver SDL picked ("x11", "wayland", "offscreen", ...).
    std::string videoDriver() const;
    /// GL_RENDERER of the context ("llvmpipe (...)" on Mesa's software renderer).
    std::string glRenderer() const;

    std::weak_ptr<const GlContextToken> context() const { return token_; }
    SDL_Window* sdlWindow() const { return window_; }

private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    void* glContext_ = nullptr;  // SDL_GLContext
    std::shared_ptr<const GlContextToken> token_;
    bool ownsVideo_ = false;  // this window initialised SDL's video subsystem
};

}  // namespace engine

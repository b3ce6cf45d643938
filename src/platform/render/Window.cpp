#include "Window.h"

#include <SDL.h>

#include "Gl.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#endif

namespace engine {

#if defined(__SANITIZE_ADDRESS__)
namespace {

/// Keeps the GL driver's libraries loaded until exit: the driver keeps caches for the life of
/// the process, and once unloaded the leak checker can neither name nor filter them.
void PinDriverLibraries() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            const char* name = info->dlpi_name;
            if (name != nullptr && (std::strstr(name, "_dri.so") || std::strstr(name, "libLLVM") ||
                                    std::strstr(name, "libgallium") || std::strstr(name, "mesa"))) {
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
}

}  // namespace
#endif

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string& error) {
    // Fingers only: touches must not also arrive as mouse clicks, and the desktop mouse drives
    // the same finger path so one code path presses buttons. Hints act at SDL's init.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "1");
    // A game on a phone keeps running on its own terms when the screen saver would start.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");

    std::unique_ptr<Window> window(new Window());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("SDL video: ") + SDL_GetError();
        return nullptr;
    }
    window->ownsVideo_ = true;

    // The ES profile has to be asked for before the window exists: the offscreen driver only
    // offers GLES over EGL.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    window->window_ =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         options.width, options.height, flags);
    if (window->window_ == nullptr) {
        error = std::string("SDL window: ") + SDL_GetError();
        return nullptr;
    }
    window->glContext_ = SDL_GL_CreateContext(window->window_);
    if (window->glContext_ == nullptr) {
        error = std::string("GLES 3 context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(window->window_, static_cast<SDL_GLContext>(window->glContext_));
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
#if defined(__SANITIZE_ADDRESS__)
    PinDriverLibraries();
#endif
    window->token_ = std::make_shared<GlContextToken>();
    return window;
}

Window::~Window() {
    token_.reset();  // renderers see the context as gone from here on
    if (glContext_ != nullptr)
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(glContext_));
    if (window_ != nullptr)
        SDL_DestroyWindow(window_);
    if (ownsVideo_)
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

Vector2 Window::drawableSize() const {
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {float(w), float(h)};
}

Vector2 Window::windowSize() const {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {float(w), float(h)};
}

void Window::Swap() {
    SDL_GL_SwapWindow(window_);
}

void Window::Finish() {
    glFinish();
}

void Window::MakeCurrent() {
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(glContext_));
}

std::string Window::videoDriver() const {
    const char* name = SDL_GetCurrentVideoDriver();
    return name != nullptr ? name : "";
}

std::string Window::glRenderer() const {
    const GLubyte* name = glGetString(GL_RENDERER);
    return name != nullptr ? reinterpret_cast<const char*>(name) : "";
}

}  // namespace engine

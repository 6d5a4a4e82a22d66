#include "platform/sdl/SdlPlatform.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gl/GlVersionCheck.h"
#include "platform/WindowProcedure.h"
#include "platform/common/StdThread.h"

namespace vantrel {

namespace {

// The driver's strings from a context made without asking for a version (the newest
// compatibility context it offers), for the message about the one it refused.
void describeRefusedContext(SDL_Window* window, char* text, int size) {
    SDL_GL_ResetAttributes();
    SDL_GLContext probe = SDL_GL_CreateContext(window);
    const char* version = nullptr;
    const char* renderer = nullptr;
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (probe != nullptr && getString != nullptr) {
        version = reinterpret_cast<const char*>(getString(0x1F02));   // GL_VERSION
        renderer = reinterpret_cast<const char*>(getString(0x1F01));  // GL_RENDERER
    }
    describeGlTooOld(version, renderer, text, size);
    if (probe != nullptr) SDL_GL_DeleteContext(probe);
}

}  // namespace

bool SdlPlatform::openWindow(int32_t width, int32_t height) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // Full screen switches the display mode to the window size. A display without that
    // mode keeps its own, and the window covers it: the shell letterboxes the picture.
    SDL_DisplayMode wanted{};
    wanted.w = width;
    wanted.h = height;
    SDL_DisplayMode closest{};
    const bool modeExists = SDL_GetClosestDisplayMode(0, &wanted, &closest) != nullptr && closest.w == width &&
                            closest.h == height;
    SDL_DisplayMode desktop{};
    if (!modeExists && SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
        // Without a window manager nothing would fit the window to the display: ask for its size.
        width = desktop.w;
        height = desktop.h;
    }
    const Uint32 fullScreen = modeExists ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("Vantrel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_OPENGL | fullScreen | SDL_WINDOW_BORDERLESS);
    // Hidden before the window is tested, as on Windows.
    SDL_ShowCursor(SDL_DISABLE);
    if (window_ == nullptr) {
        messageBox(SDL_GetError(), "No window could be made.");
        return false;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window_);
    if (context == nullptr) {
        // Nothing can be drawn: say what the driver offers instead, and stop.
        const std::string why = SDL_GetError();
        char text[512];
        describeRefusedContext(window_, text, sizeof text);
        messageBox((std::string(text) + "\n(" + why + ")").c_str(), GlTooOldCaption);
        return false;
    }
    SDL_GL_MakeCurrent(window_, context);
    return true;
}

void SdlPlatform::showWindow() {
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
}

GlWindowSystem SdlPlatform::windowSystem() const {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "x11") == 0 ? GlWindowSystem::Glx : GlWindowSystem::Egl;
}

GlProc SdlPlatform::procAddress(const char* name) { return reinterpret_cast<GlProc>(SDL_GL_GetProcAddress(name)); }

void SdlPlatform::messageBox(const char* text, const char* caption) {
    std::fprintf(stderr, "vantrel: %s\n%s\n", caption, text);
}

PumpResult SdlPlatform::pumpOneMessage() {
    if (quitPosted_) {
        quitPosted_ = false;
        return PumpResult::Quit;
    }
    SDL_Event event;
    if (!SDL_PollEvent(&event)) return PumpResult::Empty;
    WindowMessage message = WindowMessage::Other;
    int key = 0;
    if (event.type == SDL_KEYDOWN) {
        message = WindowMessage::KeyDown;
        key = event.key.keysym.sym;  // SDLK_ESCAPE is 0x1B as on Windows
    } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) {
        message = WindowMessage::Destroy;
    } else if (event.type == SDL_QUIT) {
        // SIGINT or SIGTERM (SDL turns them into SDL_QUIT), or the last window closing,
        // which its close event above has already ended.
        message = WindowMessage::Interrupt;
    } else if (event.type == SDL_WINDOWEVENT) {
        switch (event.window.event) {
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN: visible_ = false; break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_EXPOSED: visible_ = true; break;
            default: break;
        }
    }
    switch (respondToWindowMessage(message, key)) {
        case WindowResponse::PostQuit: quitPosted_ = true; break;
        case WindowResponse::ExitAtOnce: exitProcess(0);
        case WindowResponse::Swallow:
        case WindowResponse::Default: break;
    }
    return PumpResult::Handled;
}

void SdlPlatform::swapBuffers() { SDL_GL_SwapWindow(window_); }

void SdlPlatform::drawableSize(int32_t& width, int32_t& height) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    width = w;
    height = h;
}

void SdlPlatform::sleep(uint32_t milliseconds) { SDL_Delay(milliseconds); }

PlatformThread* SdlPlatform::startThread(void (*entry)(void*), void* argument) {
    return startStdThread(entry, argument);
}

bool SdlPlatform::joinThread(PlatformThread* thread, uint32_t timeoutMs) { return joinStdThread(thread, timeoutMs); }

void SdlPlatform::exitProcess(int exitCode) {
    // Windows restores a temporary display mode when the process ends; X11 needs SDL_Quit.
    SDL_Quit();
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

}  // namespace vantrel

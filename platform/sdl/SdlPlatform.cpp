#include "platform/sdl/SdlPlatform.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/WindowProcedure.h"
#include "platform/common/StdThread.h"

namespace vantrel {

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
    // Full screen switches the display mode to the window size.
    window_ = SDL_CreateWindow("Vantrel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_FULLSCREEN | SDL_WINDOW_BORDERLESS);
    // Hidden before the window is tested, as on Windows.
    SDL_ShowCursor(SDL_DISABLE);
    if (window_ == nullptr) {
        std::fprintf(stderr, "vantrel: no window: %s\n", SDL_GetError());
        return false;
    }
    // Like the pixel format and context on Windows, failures show up later as missing
    // entry points or a black picture.
    SDL_GLContext context = SDL_GL_CreateContext(window_);
    if (context == nullptr) std::fprintf(stderr, "vantrel: no OpenGL 4.3 compatibility context: %s\n", SDL_GetError());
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
    std::fprintf(stderr, "%s: %s\n", caption, text);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption, text, window_);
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
    } else if (event.type == SDL_QUIT ||
               (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
        message = WindowMessage::Destroy;
    }
    switch (respondToWindowMessage(message, key)) {
        case WindowResponse::PostQuit: quitPosted_ = true; break;
        case WindowResponse::ExitAtOnce: exitProcess();
        case WindowResponse::Swallow:
        case WindowResponse::Default: break;
    }
    return PumpResult::Handled;
}

void SdlPlatform::swapBuffers() { SDL_GL_SwapWindow(window_); }

void SdlPlatform::sleep(uint32_t milliseconds) { SDL_Delay(milliseconds); }

PlatformThread* SdlPlatform::startThread(void (*entry)(void*), void* argument) {
    return startStdThread(entry, argument);
}

bool SdlPlatform::joinThread(PlatformThread* thread, uint32_t timeoutMs) { return joinStdThread(thread, timeoutMs); }

void SdlPlatform::exitProcess() {
    // Windows restores a temporary display mode when the process ends; X11 needs SDL_Quit.
    SDL_Quit();
    std::fflush(nullptr);
    std::_Exit(0);
}

}  // namespace vantrel

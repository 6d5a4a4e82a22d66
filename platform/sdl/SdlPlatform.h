#pragma once
#include <atomic>

#include "platform/Platform.h"
#include "platform/sdl/SdlSoundDevice.h"

struct SDL_Window;

namespace vantrel {

// Linux with a display: an SDL2 window full-screen at the window size, borderless with
// the cursor hidden, and an OpenGL 4.3+ compatibility-profile context through GLX; sound
// through SDL2 audio. SDL's video must be initialised before openWindow.
class SdlPlatform final : public Platform {
public:
    bool openWindow(int32_t width, int32_t height) override;
    void showWindow() override;
    GlWindowSystem windowSystem() const override;
    GlProc procAddress(const char* name) override;
    void messageBox(const char* text, const char* caption) override;
    PumpResult pumpOneMessage() override;
    void swapBuffers() override;
    void drawableSize(int32_t& width, int32_t& height) override;
    void sleep(uint32_t milliseconds) override;
    PlatformThread* startThread(void (*entry)(void*), void* argument) override;
    bool joinThread(PlatformThread* thread, uint32_t timeoutMs) override;
    // Restores the display mode (SDL_Quit) and ends the process with `exitCode`.
    [[noreturn]] void exitProcess(int exitCode) override;
    bool windowVisible() override { return visible_; }
    SoundDevice& soundDevice() override { return sound_; }

private:
    SDL_Window* window_ = nullptr;
    bool quitPosted_ = false;
    bool visible_ = true;
    SdlSoundDevice sound_;
};

}  // namespace vantrel

#pragma once
#include <atomic>
#include <string>

#include "platform/Platform.h"
#include "platform/headless/VirtualSoundDevice.h"

namespace vantrel {

// The platform without a screen: an EGL context on Mesa's surfaceless platform with a
// pbuffer of the window size as framebuffer 0, threads from the standard library, and a
// virtual sound device that its owner advances. Tests and offline tools run on it.
class HeadlessPlatform final : public Platform {
public:
    explicit HeadlessPlatform(bool soundAvailable = true);
    ~HeadlessPlatform() override;

    // Creates the display and context on first use; a later call with another size
    // replaces the pbuffer and keeps the context.
    bool openWindow(int32_t width, int32_t height) override;
    void showWindow() override {}
    GlWindowSystem windowSystem() const override { return GlWindowSystem::Egl; }
    GlProc procAddress(const char* name) override;
    void messageBox(const char* text, const char* caption) override;
    PumpResult pumpOneMessage() override;
    void swapBuffers() override;
    void drawableSize(int32_t& width, int32_t& height) override;
    void sleep(uint32_t milliseconds) override;
    PlatformThread* startThread(void (*entry)(void*), void* argument) override;
    bool joinThread(PlatformThread* thread, uint32_t timeoutMs) override;
    void exitProcess(int exitCode) override;
    SoundDevice& soundDevice() override { return sound_; }

    VirtualSoundDevice& virtualSound() { return sound_; }
    // The next pump returns Quit, as Escape would on a window.
    void postQuit() { quitPosted_ = true; }
    // Why openWindow failed, for the caller's report.
    const std::string& lastError() const { return error_; }
    int64_t framesPresented() const { return framesPresented_; }

private:
    struct Egl;
    Egl* egl_;
    VirtualSoundDevice sound_;
    std::atomic<bool> quitPosted_{false};
    std::string error_;
    int64_t framesPresented_ = 0;
};

}  // namespace vantrel

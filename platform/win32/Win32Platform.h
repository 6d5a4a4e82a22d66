#pragma once
#include <windows.h>

#include "platform/Platform.h"
#include "platform/win32/WaveOutDevice.h"

namespace vantrel {

// Windows: a full-screen popup window after a display-mode change, a WGL context on the
// window's device context, the message queue, kernel threads and waveOut.
class Win32Platform final : public Platform {
public:
    explicit Win32Platform(HINSTANCE module) : module_(module) {}

    bool openWindow(int32_t width, int32_t height) override;
    void showWindow() override;
    GlWindowSystem windowSystem() const override { return GlWindowSystem::Wgl; }
    GlProc procAddress(const char* name) override;
    void messageBox(const char* text, const char* caption) override;
    PumpResult pumpOneMessage() override;
    void swapBuffers() override;
    void drawableSize(int32_t& width, int32_t& height) override;
    void sleep(uint32_t milliseconds) override;
    PlatformThread* startThread(void (*entry)(void*), void* argument) override;
    bool joinThread(PlatformThread* thread, uint32_t timeoutMs) override;
    [[noreturn]] void exitProcess(int exitCode) override;
    SoundDevice& soundDevice() override { return sound_; }

private:
    HINSTANCE module_;
    HWND window_ = nullptr;
    HDC deviceContext_ = nullptr;  // kept for every SwapBuffers
    WaveOutDevice sound_;
};

}  // namespace vantrel

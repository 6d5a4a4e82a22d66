#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/Platform.h"
#include "platform/WindowProcedure.h"
#include "platform/headless/VirtualSoundDevice.h"

namespace vantrel::test {

// A platform for shell and audio tests: a headless OpenGL context, a virtual sound
// device, real threads, a scripted queue of window messages answered as the window
// procedure answers them, and a log of what the shell asked for.
class ScriptedPlatform : public Platform {
public:
    explicit ScriptedPlatform(bool soundAvailable = true) : sound(soundAvailable) {}

    bool windowOpens = true;
    std::string missingEntryPoint;                     // procAddress gives null for it
    std::deque<std::pair<WindowMessage, int>> messages;  // taken one per pump
    std::function<void()> beforePump;                  // e.g. let the sound play on
    bool threadsStuck = false;                         // threads never start nor end
    VirtualSoundDevice sound;
    std::atomic<int64_t> fakeMicroseconds{-1};         // the steady clock's time when >= 0
    std::atomic<bool> visible{true};                   // what windowVisible answers

    // "openWindow WxH", "showWindow", "swap", "sleep N" (N >= 100), "messageBox caption: text",
    // "exit", "startThread", "joinThread N", and whatever the test adds.
    std::vector<std::string> log();
    void note(const std::string& entry);
    int count(const std::string& entry);

    bool openWindow(int32_t width, int32_t height) override;
    void showWindow() override { note("showWindow"); }
    GlWindowSystem windowSystem() const override { return GlWindowSystem::Egl; }
    GlProc procAddress(const char* name) override;
    void messageBox(const char* text, const char* caption) override;
    PumpResult pumpOneMessage() override;
    void swapBuffers() override { note("swap"); }
    // The size opened unless the test sets another (a display that kept its mode).
    void drawableSize(int32_t& width, int32_t& height) override;
    int32_t drawableWidth = 0;
    int32_t drawableHeight = 0;
    void sleep(uint32_t milliseconds) override;
    PlatformThread* startThread(void (*entry)(void*), void* argument) override;
    bool joinThread(PlatformThread* thread, uint32_t timeoutMs) override;
    void exitProcess(int exitCode) override { note("exit " + std::to_string(exitCode)); }
    SoundDevice& soundDevice() override { return sound; }
    uint64_t steadyMicroseconds() override {
        const int64_t fake = fakeMicroseconds.load();
        return fake >= 0 ? static_cast<uint64_t>(fake) : Platform::steadyMicroseconds();
    }
    bool windowVisible() override { return visible.load(); }

private:
    std::mutex mutex_;
    std::vector<std::string> log_;
    bool quitPosted_ = false;
};

}  // namespace vantrel::test

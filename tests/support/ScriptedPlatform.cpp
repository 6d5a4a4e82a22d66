/*
 * Implements the test platform by passing the GL window and entry-point lookup to the shared
 * headless platform, while noting each shell request as a log line under a mutex. pumpOneMessage
 * takes one queued message per call, answers it through respondToWindowMessage, and turns PostQuit
 * or ExitAtOnce into a Quit result on the following call. Threads are real std threads unless
 * threadsStuck is set; then start hands back a dummy handle and join always reports a timeout.
 */
#include "tests/support/ScriptedPlatform.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/common/StdThread.h"
#include "tests/support/HeadlessGl.h"

namespace vantrel::test {

std::vector<std::string> ScriptedPlatform::log() {
    std::lock_guard lock(mutex_);
    // Returns a copy, so the test can inspect it while other threads keep noting.
    return log_;
}

void ScriptedPlatform::note(const std::string& entry) {
    std::lock_guard lock(mutex_);
    log_.push_back(entry);
}

int ScriptedPlatform::count(const std::string& entry) {
    std::lock_guard lock(mutex_);
    // Counts whole-entry matches only, so "sleep 100" never matches "sleep 1000".
    return static_cast<int>(std::count(log_.begin(), log_.end(), entry));
}

bool ScriptedPlatform::openWindow(int32_t width, int32_t height) {
    note("openWindow " + std::to_string(width) + "x" + std::to_string(height));
    if (!windowOpens) return false;
    // A display that kept its mode gives a window of its own size.
    if (drawableWidth > 0) return headlessPlatform().openWindow(drawableWidth, drawableHeight);
    return headlessPlatform().openWindow(width, height);
}

void ScriptedPlatform::drawableSize(int32_t& width, int32_t& height) {
    if (drawableWidth > 0) {
        width = drawableWidth;
        height = drawableHeight;
        return;
    }
    headlessPlatform().drawableSize(width, height);
}

GlProc ScriptedPlatform::procAddress(const char* name) {
    // Compares string contents, so only that exact name is withheld.
    if (missingEntryPoint == name) return nullptr;
    return headlessPlatform().procAddress(name);
}

void ScriptedPlatform::messageBox(const char* text, const char* caption) {
    note(std::string("messageBox ") + caption + ": " + text);
}

PumpResult ScriptedPlatform::pumpOneMessage() {
    if (beforePump) beforePump();
    // A quit requested while handling the previous message is reported now, so the message that
    // asked for it still returned Handled.
    if (quitPosted_) {
        quitPosted_ = false;
        return PumpResult::Quit;
    }
    if (messages.empty()) return PumpResult::Empty;
    auto [message, key] = messages.front();
    messages.pop_front();
    switch (respondToWindowMessage(message, key)) {
        case WindowResponse::PostQuit: quitPosted_ = true; break;
        case WindowResponse::ExitAtOnce:
            exitProcess(0);
            quitPosted_ = true;  // the real process would be gone; end the test's run
            break;
        case WindowResponse::Swallow: note("swallowed " + std::to_string(key)); break;
        case WindowResponse::Default: break;
    }
    return PumpResult::Handled;
}

void ScriptedPlatform::sleep(uint32_t milliseconds) {
    // Waits under 100 ms still happen but are not logged, which keeps the log to the long waits
    // that tests count.
    if (milliseconds >= 100) note("sleep " + std::to_string(milliseconds));
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

PlatformThread* ScriptedPlatform::startThread(void (*entry)(void*), void* argument) {
    note("startThread");
    if (threadsStuck) return reinterpret_cast<PlatformThread*>(this);  // a handle that never ends
    return startStdThread(entry, argument);
}

bool ScriptedPlatform::joinThread(PlatformThread* thread, uint32_t timeoutMs) {
    note("joinThread " + std::to_string(timeoutMs));
    // Reports a timeout whatever timeoutMs is, so the shell's give-up path runs.
    if (threadsStuck) return false;
    return joinStdThread(thread, timeoutMs);
}

}  // namespace vantrel::test

#pragma once
#include <chrono>
#include <cstdint>

#include "audio/SoundDevice.h"

namespace vantrel {

// A running thread as the backend knows it.
struct PlatformThread;

// What the audio output needs from the operating system: a thread of its own, sleeping,
// and the sound device. The platform backends provide it (tests provide doubles).
class AudioHost {
public:
    virtual ~AudioHost() = default;

    virtual void sleep(uint32_t milliseconds) = 0;
    // Starts entry(argument) on a new thread; null when no thread could be made.
    virtual PlatformThread* startThread(void (*entry)(void*), void* argument) = 0;
    // Waits at most `timeoutMs` for the thread to end; false when the wait timed out.
    virtual bool joinThread(PlatformThread* thread, uint32_t timeoutMs) = 0;

    virtual SoundDevice& soundDevice() = 0;

    // Microseconds on a clock that never goes back: the play position runs on it when
    // there is no sound device. Tests may supply their own time.
    virtual uint64_t steadyMicroseconds() {
        return static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count());
    }
};

}  // namespace vantrel

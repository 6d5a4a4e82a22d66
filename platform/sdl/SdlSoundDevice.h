#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "platform/common/QueuedSoundDevice.h"

namespace vantrel {

// The waveOut-like device on SDL2 audio: 44,100 Hz interleaved stereo float32. SDL's
// audio thread pulls 1024 frames (23 ms) at a time from the queued buffers; a passed
// buffer posts its Done notice to the thread that opened the device. Opening fails when
// SDL has no audio output.
class SdlSoundDevice final : public QueuedSoundDevice {
public:
    // SDL reports an unplugged device as stopped (SDL_AUDIODEVICEREMOVED); it keeps
    // pulling silence on a timer, which is no clock to trust.
    bool lost() override;
    const char* openFailure() override { return failure_.c_str(); }

protected:
    bool openOutput() override;
    void closeOutput() override;

private:
    static void pull(void* self, uint8_t* stream, int bytes);

    std::atomic<uint32_t> device_{0};  // SDL_AudioDeviceID; read by lost() on any thread
    std::string failure_;
};

}  // namespace vantrel

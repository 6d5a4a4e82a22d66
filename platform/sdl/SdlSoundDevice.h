#pragma once
#include <cstdint>

#include "platform/common/QueuedSoundDevice.h"

namespace vantrel {

// The waveOut-like device on SDL2 audio: 44,100 Hz interleaved stereo float32. SDL's
// audio thread pulls 1024 frames (23 ms) at a time from the queued buffers; a passed
// buffer posts its Done notice to the thread that opened the device. Opening fails when
// SDL has no audio output.
class SdlSoundDevice final : public QueuedSoundDevice {
protected:
    bool openOutput() override;
    void closeOutput() override;

private:
    static void pull(void* self, uint8_t* stream, int bytes);

    uint32_t device_ = 0;  // SDL_AudioDeviceID
};

}  // namespace vantrel

#include "platform/sdl/SdlSoundDevice.h"

#include <SDL.h>

#include <cstring>

namespace vantrel {

bool SdlSoundDevice::openOutput() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;  // 23 ms per pull
    want.callback = &SdlSoundDevice::pull;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware takes.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) return false;
    // SDL keeps pulling; pause and starvation are the queue's business, as on waveOut.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlSoundDevice::closeOutput() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    device_ = 0;
}

void SdlSoundDevice::pull(void* self, uint8_t* stream, int bytes) {
    auto* device = static_cast<SdlSoundDevice*>(self);
    uint32_t frames = static_cast<uint32_t>(bytes) / (2 * sizeof(float));
    float* out = reinterpret_cast<float*>(stream);
    uint32_t played = device->play(out, frames);
    // Paused or starved: the rest is silence.
    std::memset(out + played * 2, 0, (frames - played) * 2 * sizeof(float));
}

}  // namespace vantrel

#include "platform/sdl/SdlSoundDevice.h"

#include <SDL.h>

#include <cstring>

#include "base/SongTempo.h"

namespace vantrel {

bool SdlSoundDevice::openOutput() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        failure_ = std::string("SDL audio: ") + SDL_GetError();
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = FramesPerSecond;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;  // 23 ms per pull
    want.callback = &SdlSoundDevice::pull;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware takes.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        failure_ = std::string(SDL_GetCurrentAudioDriver() != nullptr ? SDL_GetCurrentAudioDriver() : "SDL") +
                   " audio: " + SDL_GetError();
        return false;
    }
    device_ = device;
    // SDL keeps pulling; pause and starvation are the queue's business, as on waveOut.
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void SdlSoundDevice::closeOutput() {
    const SDL_AudioDeviceID device = device_.exchange(0);
    if (device != 0) SDL_CloseAudioDevice(device);
}

bool SdlSoundDevice::lost() {
    const SDL_AudioDeviceID device = device_.load();
    return (device != 0 && SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED) || QueuedSoundDevice::lost();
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

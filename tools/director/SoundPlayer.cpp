/*
 * Plays a SongRender through an SDL audio device whose callback, pull(), hands each buffer to
 * fill(). fill() copies the current song under mutex_ and reads the atomic cursor. It plays
 * silence while the render lags behind the cursor. It then advances the cursor only if no seek
 * replaced it meanwhile.
 */
#include "tools/director/SoundPlayer.h"

#include <SDL.h>

#include <cstring>

#include "base/SongTempo.h"

namespace vantrel::director {

SoundPlayer::~SoundPlayer() { close(); }

bool SoundPlayer::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = FramesPerSecond;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SoundPlayer::pull;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) return false;
    // The device is unpaused at once; fill() outputs silence until setSounding(true).
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SoundPlayer::close() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    device_ = 0;
}

void SoundPlayer::setSong(std::shared_ptr<SongRender> song) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Swapping under mutex_ lets fill() take its own copy; the old render is freed when the last
    // copy is dropped.
    if (song_ != song) song_ = std::move(song);
}

void SoundPlayer::pull(void* self, uint8_t* stream, int bytes) {
    // Bytes become stereo float frames: 8192 bytes / 8 = 1024 frames.
    static_cast<SoundPlayer*>(self)->fill(reinterpret_cast<float*>(stream),
                                          bytes / static_cast<int>(2 * sizeof(float)));
}

void SoundPlayer::fill(float* out, int32_t frames) {
    // Zeroing first means every early return below leaves silence in the buffer.
    std::memset(out, 0, static_cast<size_t>(frames) * 2 * sizeof(float));
    if (!sounding_.load(std::memory_order_acquire)) return;
    std::shared_ptr<SongRender> song;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        song = song_;
    }
    const int64_t from = cursor_.load(std::memory_order_acquire);
    if (!song) return;
    const double* samples = song->samples();
    const int64_t rendered = song->renderedFrames();
    // The callback waits unless the whole block is rendered. Once the render has finished it plays
    // on, and frames past the rendered count stay silent.
    if (from + frames > rendered && !song->finished()) {
        waiting_.store(true, std::memory_order_release);
        return;  // the render has not reached the cursor yet: silence, and wait here
    }
    waiting_.store(false, std::memory_order_release);
    for (int32_t i = 0; i < frames; ++i) {
        const int64_t frame = from + i;
        // A negative cursor or a missing buffer yields silence for those frames.
        if (samples != nullptr && frame >= 0 && frame < rendered) {
            out[i * 2] = static_cast<float>(samples[frame * 2]);
            out[i * 2 + 1] = static_cast<float>(samples[frame * 2 + 1]);
        }
    }
    // A seek made meanwhile wins over this advance.
    int64_t expected = from;
    // If seek() stored another cursor during the copy, the exchange fails and the seek's value
    // stands.
    cursor_.compare_exchange_strong(expected, from + frames, std::memory_order_acq_rel);
}

}  // namespace vantrel::director

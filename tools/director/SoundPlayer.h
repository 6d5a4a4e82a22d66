#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "tools/director/SongRender.h"

namespace vantrel::director {

// Plays a rendered song from a given frame on the SDL sound device. The device's
// callback copies from the song buffer and moves the cursor; when the render has not yet
// reached the cursor it plays silence and waits there, so sound and picture (which follows
// the cursor while sound is on) stay together after a seek.
class SoundPlayer {
public:
    ~SoundPlayer();
    // Opens the default device at 44,100 Hz stereo float; false when there is none.
    bool open();
    void close();

    // The song to read (playback moves to a new render here); safe while playing.
    void setSong(std::shared_ptr<SongRender> song);
    // Moves the cursor (a seek or a loop's wrap).
    void seek(int64_t frame) { cursor_.store(frame, std::memory_order_release); }
    // Whether the callback plays and advances; silence and a still cursor otherwise.
    void setSounding(bool sounding) { sounding_.store(sounding, std::memory_order_release); }
    int64_t cursor() const { return cursor_.load(std::memory_order_acquire); }
    // The callback is waiting for the render to reach the cursor.
    bool waiting() const { return waiting_.load(std::memory_order_acquire); }
    bool isOpen() const { return device_ != 0; }

private:
    static void pull(void* self, uint8_t* stream, int bytes);
    void fill(float* out, int32_t frames);

    uint32_t device_ = 0;
    std::mutex mutex_;
    std::shared_ptr<SongRender> song_;
    std::atomic<int64_t> cursor_{0};
    std::atomic<bool> sounding_{false};
    std::atomic<bool> waiting_{false};
};

}  // namespace vantrel::director

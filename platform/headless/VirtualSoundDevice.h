#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

#include "audio/SoundDevice.h"

namespace vantrel {

// A sound device without hardware: nothing plays until its owner (a test, or an offline
// tool keeping its own clock) calls advance. Buffers pass in write order, each passed
// buffer gives a Done notice, and the position only grows over frames that were queued:
// a starved device stands still, as a real one does.
class VirtualSoundDevice final : public SoundDevice {
public:
    // Receives every frame as it passes the play position (interleaved stereo).
    using PlayedSink = std::function<void(const float* frames, uint32_t frameCount)>;

    // An unavailable device fails to open, like a machine without a sound card.
    explicit VirtualSoundDevice(bool available = true) : available_(available) {}

    bool open() override;
    void reset() override;
    void prepare(SoundBuffer& buffer) override;
    void write(SoundBuffer& buffer) override;
    void pause() override;
    void restart() override;
    void close() override;
    uint32_t playedFrames() override;
    bool waitForNotice(uint32_t timeoutMs) override;
    bool nextNotice(SoundNotice& notice) override;

    // Plays up to `frames` frames of the queued buffers unless the device is paused or
    // closed; returns how many were played.
    uint32_t advance(uint32_t frames);
    void setPlayedSink(PlayedSink sink);

    bool isOpen();
    bool isPaused();
    int queuedBuffers();
    // Blocks until `count` buffers are queued or `timeoutMs` passes; true when reached.
    bool waitForQueued(int count, uint32_t timeoutMs);

private:
    void post(SoundNotice notice);  // caller holds mutex_

    const bool available_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    bool paused_ = false;
    uint32_t played_ = 0;
    uint32_t headOffset_ = 0;  // frames of the front buffer already played
    std::deque<SoundBuffer*> queue_;
    std::deque<SoundNotice> notices_;
    PlayedSink sink_;
};

}  // namespace vantrel

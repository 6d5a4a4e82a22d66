#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

#include "audio/SoundDevice.h"

namespace vantrel {

// The waveOut behaviour shared by the Linux devices: written buffers wait in a queue and
// pass in write order as the output pulls frames; each passed buffer gives a Done notice;
// the position only grows over queued frames, so a starved device stands still.
// Notices wait in a queue for the thread that opened the device.
class QueuedSoundDevice : public SoundDevice {
public:
    // Receives every frame as it passes the play position (interleaved stereo).
    using PlayedSink = std::function<void(const float* frames, uint32_t frameCount)>;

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
    bool lost() override;

    // The output went away (unplugged): nothing plays any more and lost() is true.
    void loseOutput();

    // Plays up to `frames` frames of the queued buffers unless the device is paused or
    // closed, copying them to `out` when it is not null; returns how many were played.
    uint32_t play(float* out, uint32_t frames);
    void setPlayedSink(PlayedSink sink);

    bool isOpen();
    bool isPaused();
    int queuedBuffers();
    // Blocks until `count` buffers are queued or `timeoutMs` passes; true when reached.
    bool waitForQueued(int count, uint32_t timeoutMs);

protected:
    // The output behind the queue: false when there is none.
    virtual bool openOutput() = 0;
    virtual void closeOutput() {}

private:
    void post(SoundNotice notice);  // caller holds mutex_

    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    bool paused_ = false;
    bool lost_ = false;
    uint32_t played_ = 0;
    uint32_t headOffset_ = 0;  // frames of the front buffer already played
    std::deque<SoundBuffer*> queue_;
    std::deque<SoundNotice> notices_;
    PlayedSink sink_;
};

}  // namespace vantrel

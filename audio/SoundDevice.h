#pragma once
#include <cstdint>

#include "audio/FrameCounts.h"

namespace vantrel {

// One device buffer: one chunk (4096 frames) of interleaved stereo float32. `header` is the backend's
// own record for the buffer (a WAVEHDR on Windows), kept in front of the data as the
// device expects; core code never looks inside it.
struct SoundBuffer {
    static constexpr uint32_t Bytes = ChunkFrames * 2 * sizeof(float);
    alignas(16) unsigned char header[64];
    float data[ChunkFrames * 2];
};

// What the device tells the thread that opened it.
enum class SoundNotice {
    Open,   // the device is open
    Close,  // the device has been closed
    Done,   // one written buffer has been played (or dropped by reset)
    Other,  // something else arrived for that thread; the backend has already handled it
};

// A waveOut-like output device: 44,100 frames per second, interleaved stereo float32,
// written buffers play in order, one Done notice per buffer, delivered to the thread that
// opened the device. The play position counts frames played since open (or reset).
// playedFrames, restart and pause may be called from another thread than the owner's.
class SoundDevice {
public:
    virtual ~SoundDevice() = default;
    // Opens the device for the calling thread. False when there is no device; every other
    // call then does nothing and playedFrames stays 0.
    virtual bool open() = 0;
    // Drops every queued buffer (each gives a Done notice) and sets the position to 0.
    virtual void reset() = 0;
    // Makes `buffer` ready for writing; done once per buffer, before its first write.
    virtual void prepare(SoundBuffer& buffer) = 0;
    // Queues `buffer` for playback; its data must stay untouched until its Done notice.
    virtual void write(SoundBuffer& buffer) = 0;
    virtual void pause() = 0;
    virtual void restart() = 0;
    virtual void close() = 0;
    // Frames played so far; 0 when the device is not open.
    virtual uint32_t playedFrames() = 0;
    // Waits at most `timeoutMs` for a notice; true when one is waiting.
    virtual bool waitForNotice(uint32_t timeoutMs) = 0;
    // Removes the oldest waiting notice; false when none is left.
    virtual bool nextNotice(SoundNotice& notice) = 0;
    // True once an opened device stopped playing for good (unplugged, or its calls fail).
    // May be called from any thread.
    virtual bool lost() { return false; }
    // Why open failed, in a few words for the viewer's terminal; empty when unknown.
    virtual const char* openFailure() { return ""; }
};

}  // namespace vantrel

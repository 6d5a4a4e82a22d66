#pragma once
#include <atomic>
#include <cstdint>

#include "audio/FrameCounts.h"
#include "audio/PlaybackClock.h"
#include "audio/SoundDevice.h"
#include "audio/TickSource.h"
#include "base/PlayClock.h"

namespace vantrel {

class AudioHost;
struct PlatformThread;

// The music's way to the speaker and the production's master clock. The whole song is
// rendered ahead of playback, chunk by chunk, into SongBuffer by the audio thread, which
// also converts finished chunks into eight device buffers queued in rotation and refills
// one on every completion notice. The device's played-frame count plus LatencyOffset is
// the play position; without a device, or once it is lost, the position runs on the
// host's steady clock instead (PlaybackClock), so the picture plays on silently.
//
// Offline tools use the same path without device, thread or sleeping: prepareSong, then
// renderChunk until renderPosition stops growing, reading songBuffer.
class AudioOutput final : public PlayClock {
public:
    static constexpr int32_t SongLength = 18'522'000;   // 420 s: where rendering and streaming end
    static constexpr int32_t SongBufferFrames = 27'783'000;
    static constexpr int32_t RenderLimit = 18'521'873;  // renderChunk(n) renders nothing once position + n reaches it
    static constexpr int DeviceBufferCount = 8;         // 8 x 92.9 ms = 743 ms queued
    static constexpr uint32_t StopWaitMs = 10'000;
    static constexpr uint32_t NoticeWaitMs = 8;

    explicit AudioOutput(TickSource& source);
    ~AudioOutput() override;
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Allocates SongBuffer zeroed, sets up the synthesizer and renders frames 0..4095.
    void prepareSong();
    // prepareSong, then starts the audio thread on `host` (which also supplies the
    // device) and returns without waiting for it. Always true.
    bool startMusic(AudioHost& host);
    // Starts playback once the device is primed (waitUntilPrimed): restarts the device,
    // or starts the real-time clock when there is none.
    void startPlayback();
    // Device frames played plus LatencyOffset while the device plays; LatencyOffset until
    // playback starts; real time from there on without a device or after it was lost.
    uint32_t playPosition() override;
    // Where the position comes from now.
    PlaybackClock::Source clockSource();
    // Asks the audio thread to finish and waits for it at most 10 s; false on time-out.
    // Reports the late chunks on stderr once the thread has streamed.
    bool stopMusic();

    // The device the audio thread opened (the shell restarts playback on it); null until
    // then, and for good when the device could not be opened.
    SoundDevice* audioDevice() const { return audioDevice_.load(); }
    // Waits (polling every millisecond) until the audio thread has primed and paused the
    // device or given up on it; false when `timeoutMs` passed first.
    bool waitUntilPrimed(uint32_t timeoutMs);

    // Renders the next chunk into SongBuffer unless renderPosition + lookAhead has reached
    // RenderLimit; lookAhead never changes how much is rendered.
    void renderChunk(int32_t lookAhead);
    // Converts the next chunk of SongBuffer into device buffer `index`, or silence once the
    // song has ended.
    void fillDeviceBuffer(int index);

    const double* songBuffer() const { return songBuffer_; }
    int32_t renderPosition() const { return renderPosition_; }
    int32_t convertPosition() const { return convertPosition_; }
    const SoundBuffer& deviceBuffer(int index) const { return buffers_[index]; }

    // Chunks queued after the device had played everything queued before them: each one
    // is a gap the listener heard because the audio thread fell behind.
    int lateChunks() const { return lateChunks_.load(std::memory_order_relaxed); }
    // Chunks a completion notice had to render itself: the renderer was not ahead.
    int chunksRenderedOnDemand() const { return onDemandChunks_.load(std::memory_order_relaxed); }

    // The audio thread, in the steps a test can also run on its own thread.
    // Opens, primes and pauses `device`; false when it could not be opened.
    bool primeDevice(SoundDevice& device);
    // One round: render a chunk, wait up to 8 ms for notices and handle them. False once
    // the device reported that it closed.
    bool serviceDevice();
    // What a completion notice does: makes sure the chunk about to be converted exists,
    // refills the next buffer in rotation and queues it again.
    void onBufferDone();
    // Resets and closes the device and clears the stop flag.
    void finish();
    // The thread's whole life: prime, serve until stopped, finish.
    void runAudioThread();

private:
    static void audioThreadEntry(void* self);

    TickSource& source_;
    AudioHost* host_ = nullptr;
    SoundDevice* device_ = nullptr;           // owned by the audio thread once primed
    std::atomic<SoundDevice*> audioDevice_{nullptr};
    std::atomic<uint8_t> stop_{0};
    std::atomic<bool> primed_{false};
    std::atomic<bool> deviceLost_{false};  // the device closed without being asked
    // Guards clock_: the main thread reads the position, tests may from others. A flag,
    // as some Windows toolchains have no std::mutex.
    std::atomic_flag clockBusy_ = ATOMIC_FLAG_INIT;
    PlaybackClock clock_;
    bool lossReported_ = false;
    PlatformThread* thread_ = nullptr;
    double* songBuffer_ = nullptr;            // SongBufferFrames interleaved stereo frames
    int32_t renderPosition_ = 0;
    int32_t convertPosition_ = 0;
    int nextBuffer_ = 0;
    uint32_t queuedFrames_ = 0;  // frames written to the device since it was primed
    std::atomic<int> lateChunks_{0};
    std::atomic<int> onDemandChunks_{0};
    SoundBuffer* buffers_;                    // DeviceBufferCount, prepared once and reused
};

}  // namespace vantrel

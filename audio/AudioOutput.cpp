/*
 * Carries the song from synthesis to the sound device and serves as the play clock. startMusic
 * renders the first chunk, then starts a thread that runs primeDevice, serviceDevice until stop_
 * is set, and finish. Meanwhile the main thread calls waitUntilPrimed, startPlayback and
 * playPosition. Rendering moves renderPosition_ forward through songBuffer_, conversion follows
 * behind with convertPosition_, and each completion notice refills the next device buffer in
 * rotation. clock_ is read only under ClockLock; atomics carry the device pointer, the stop
 * request and the primed and lost states between threads.
 */
#include "audio/AudioOutput.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/AudioHost.h"

namespace vantrel {

namespace {

// Holds the clock's flag for its lifetime; the holders only do arithmetic.
class ClockLock {
public:
    // Spins until the flag was clear. Acquire pairs with the destructor's release, so the previous
    // holder's writes to clock_ are visible.
    explicit ClockLock(std::atomic_flag& flag) : flag_(flag) {
        while (flag_.test_and_set(std::memory_order_acquire)) {
        }
    }
    ~ClockLock() { flag_.clear(std::memory_order_release); }
    ClockLock(const ClockLock&) = delete;
    ClockLock& operator=(const ClockLock&) = delete;

private:
    std::atomic_flag& flag_;
};

}  // namespace

AudioOutput::AudioOutput(TickSource& source)
    : source_(source), buffers_(static_cast<SoundBuffer*>(std::calloc(DeviceBufferCount, sizeof(SoundBuffer)))) {}

AudioOutput::~AudioOutput() {
    std::free(songBuffer_);
    std::free(buffers_);
}

void AudioOutput::prepareSong() {
    // 27,783,000 frames x 2 doubles = 444,528,000 bytes. If the allocation fails the song
    // stays silent but the device still streams, so the clock runs and the show goes on.
    songBuffer_ = static_cast<double*>(std::calloc(size_t(SongBufferFrames) * 2, sizeof(double)));
    source_.setUp();
    // 0 + 166,400 is below RenderLimit, so exactly one chunk is rendered at position 0; the
    // look-ahead only gates the call.
    renderChunk(166'400);
}

bool AudioOutput::startMusic(AudioHost& host) {
    host_ = &host;
    device_ = &host.soundDevice();
    prepareSong();
    thread_ = host.startThread(&AudioOutput::audioThreadEntry, this);
    // With no thread, nothing sets primed_ or audioDevice_, so this lets waitUntilPrimed return at
    // once and the clock runs on real time.
    if (thread_ == nullptr) primed_ = true;  // nothing will open the device
    return true;
}

void AudioOutput::audioThreadEntry(void* self) { static_cast<AudioOutput*>(self)->runAudioThread(); }

void AudioOutput::startPlayback() {
    SoundDevice* device = audioDevice_.load();
    if (device != nullptr) device->restart();
    // Aliveness is judged after the restart. Both device queries happen before the lock, so the
    // lock covers only the clock arithmetic.
    const bool alive = device != nullptr && !deviceLost_.load() && !device->lost();
    const ClockLock lock(clockBusy_);
    clock_.start(host_ != nullptr ? host_->steadyMicroseconds() : 0, alive);
}

uint32_t AudioOutput::playPosition() {
    SoundDevice* device = audioDevice_.load();
    const uint32_t played = device != nullptr ? device->playedFrames() : 0;
    const bool alive = device != nullptr && !deviceLost_.load() && !device->lost();
    const ClockLock lock(clockBusy_);
    const bool wasDevice = clock_.source() == PlaybackClock::Source::Device;
    const uint32_t position = clock_.position(host_ != nullptr ? host_->steadyMicroseconds() : 0, alive, played);
    // A change from Device to RealTime within this call marks the loss; lossReported_ makes the
    // message print once.
    if (wasDevice && clock_.source() == PlaybackClock::Source::RealTime && !lossReported_) {
        lossReported_ = true;
        std::fprintf(stderr, "vantrel: the sound device was lost at beat %.1f; the picture plays on silently\n",
                     beatsAt(position));
    }
    return position;
}

PlaybackClock::Source AudioOutput::clockSource() {
    const ClockLock lock(clockBusy_);
    return clock_.source();
}

bool AudioOutput::stopMusic() {
    stop_ = 1;
    if (thread_ == nullptr) return true;
    const bool joined = host_->joinThread(thread_, StopWaitMs);
    if (audioDevice_.load() != nullptr)
        std::fprintf(stderr, "vantrel: audio: %d late chunks, %d rendered on demand, %u frames queued\n", lateChunks(),
                     chunksRenderedOnDemand(), queuedFrames_);
    return joined;
}

bool AudioOutput::waitUntilPrimed(uint32_t timeoutMs) {
    // waited counts one-millisecond sleeps, so the real wait can run longer than timeoutMs. A
    // timeout of 0 fails at once unless the device is already primed. host_ must be set, so
    // startMusic comes first.
    for (uint32_t waited = 0; !primed_.load(); ++waited) {
        if (waited >= timeoutMs) return false;
        host_->sleep(1);
    }
    return true;
}

void AudioOutput::renderChunk(int32_t lookAhead) {
    // Without a song buffer nothing renders and renderPosition_ stays 0.
    if (renderPosition_ + lookAhead >= RenderLimit || songBuffer_ == nullptr) return;
    for (int tick = 0; tick < ChunkFrames / TickFrames; ++tick) {
        source_.advanceTracks();
        source_.mixBlock(songBuffer_ + size_t(renderPosition_) * 2);
        renderPosition_ += TickFrames;
    }
}

void AudioOutput::fillDeviceBuffer(int index) {
    float* out = buffers_[index].data;
    // Silence does not advance convertPosition_, so every later call is silent too.
    if (convertPosition_ + ChunkFrames >= SongLength || songBuffer_ == nullptr) {
        std::memset(out, 0, SoundBuffer::Bytes);
        return;
    }
    const double* in = songBuffer_ + size_t(convertPosition_) * 2;
    for (int i = 0; i < ChunkFrames * 2; ++i) out[i] = static_cast<float>(in[i]);
    convertPosition_ += ChunkFrames;
}

bool AudioOutput::primeDevice(SoundDevice& device) {
    device_ = &device;
    if (!device.open()) {
        const char* why = device.openFailure();
        std::fprintf(stderr, "vantrel: no sound device%s%s%s; playing silently on the system clock\n",
                     why[0] != 0 ? " (" : "", why, why[0] != 0 ? ")" : "");
        // primed_ is set on failure as well, so waiters return; audioDevice_ stays null and the
        // clock falls back to real time.
        primed_ = true;
        return false;
    }
    audioDevice_ = &device;
    device.reset();
    // Every primed buffer is converted from rendered frames: the first eight chunks are
    // rendered before any is queued, so the song's first 743 ms play as rendered and the
    // device does not start on buffer 0 while the others are still being rendered.
    while (renderPosition_ < DeviceBufferCount * ChunkFrames && songBuffer_ != nullptr) renderChunk(ChunkFrames);
    for (int i = 0; i < DeviceBufferCount; ++i) {
        std::memset(buffers_[i].header, 0, sizeof buffers_[i].header);
        device.prepare(buffers_[i]);
        fillDeviceBuffer(i);
        device.write(buffers_[i]);
    }
    queuedFrames_ = DeviceBufferCount * ChunkFrames;
    // The device waits paused for startPlayback to restart it. primed_ is set last, so waiters see
    // a paused device with a full queue.
    device.pause();
    primed_ = true;
    return true;
}

void AudioOutput::onBufferDone() {
    // The next conversion needs frames up to convertPosition_ + ChunkFrames; if rendering has not
    // reached them, one chunk is rendered here and counted.
    if (renderPosition_ < convertPosition_ + ChunkFrames) {
        onDemandChunks_.fetch_add(1, std::memory_order_relaxed);
        renderChunk(ChunkFrames);
    }
    fillDeviceBuffer(nextBuffer_);
    // A device that has played all it was given stands still: the queue ran dry.
    if (device_->playedFrames() >= queuedFrames_) lateChunks_.fetch_add(1, std::memory_order_relaxed);
    device_->write(buffers_[nextBuffer_]);
    queuedFrames_ += ChunkFrames;
    nextBuffer_ = (nextBuffer_ + 1) % DeviceBufferCount;
}

bool AudioOutput::serviceDevice() {
    renderChunk(2048);
    bool closed = false;
    if (device_->waitForNotice(NoticeWaitMs)) {
        SoundNotice notice;
        while (device_->nextNotice(notice)) {
            switch (notice) {
                case SoundNotice::Done: onBufferDone(); break;
                case SoundNotice::Close:
                    closed = true;
                    deviceLost_ = true;  // nobody asked: finish() closes only after the loop
                    break;
                case SoundNotice::Open:
                case SoundNotice::Other: break;
            }
        }
    }
    // Rendering has finished: keep the loop from spinning.
    if (renderPosition_ + 256 >= SongLength && host_ != nullptr) host_->sleep(2);
    return !closed;
}

void AudioOutput::finish() {
    device_->reset();
    device_->close();
    stop_ = 0;
}

void AudioOutput::runAudioThread() {
    if (!primeDevice(*device_)) return;
    while (stop_.load() == 0) {
        // After a Close notice the thread ends without finish(), so the lost device is not reset
        // or closed again.
        if (!serviceDevice()) return;
    }
    finish();
}

}  // namespace vantrel

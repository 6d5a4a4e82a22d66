/*
 * Implements the queued sound device: write() appends buffer pointers, and play() drains them
 * frame by frame as the output pulls. Every state change and notice happens under mutex_. changed_
 * wakes both notice waiters and queue waiters, so both post() and write() notify it. The queue
 * holds only pointers, so each written buffer must outlive its stay in the queue, which ends with
 * its Done notice, a reset or a close.
 */
#include "platform/common/QueuedSoundDevice.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace vantrel {

void QueuedSoundDevice::post(SoundNotice notice) {
    // The caller holds mutex_, so notices are queued in the order they happen.
    notices_.push_back(notice);
    changed_.notify_all();
}

bool QueuedSoundDevice::open() {
    // When the output fails to open, the state stays untouched and no notice is posted.
    if (!openOutput()) return false;
    std::lock_guard lock(mutex_);
    open_ = true;
    paused_ = false;
    lost_ = false;
    played_ = 0;
    post(SoundNotice::Open);
    return true;
}

void QueuedSoundDevice::reset() {
    std::lock_guard lock(mutex_);
    if (!open_) return;
    // Posts one Done notice for each dropped buffer, the same notice a fully played buffer gets.
    for (size_t i = 0; i < queue_.size(); ++i) post(SoundNotice::Done);
    queue_.clear();
    headOffset_ = 0;
    played_ = 0;
}

// There is nothing to prepare: buffers are played exactly as written.
void QueuedSoundDevice::prepare(SoundBuffer&) {}

void QueuedSoundDevice::write(SoundBuffer& buffer) {
    std::lock_guard lock(mutex_);
    if (!open_) return;
    // Stores only the pointer; a write to a closed device is ignored.
    queue_.push_back(&buffer);
    // Wakes waitForQueued.
    changed_.notify_all();
}

void QueuedSoundDevice::pause() {
    std::lock_guard lock(mutex_);
    if (open_) paused_ = true;
}

void QueuedSoundDevice::restart() {
    std::lock_guard lock(mutex_);
    if (open_) paused_ = false;
}

void QueuedSoundDevice::close() {
    {
        std::lock_guard lock(mutex_);
        if (!open_) return;
        // Clearing open_ first makes play() return 0 while the output winds down.
        open_ = false;
    }
    // Outside the lock: closing the output waits for its pull to return.
    closeOutput();
    std::lock_guard lock(mutex_);
    // Buffers still queued are dropped without Done notices; only Close is posted.
    queue_.clear();
    headOffset_ = 0;
    played_ = 0;
    post(SoundNotice::Close);
}

uint32_t QueuedSoundDevice::playedFrames() {
    std::lock_guard lock(mutex_);
    // A closed device reports position 0.
    return open_ ? played_ : 0;
}

bool QueuedSoundDevice::waitForNotice(uint32_t timeoutMs) {
    std::unique_lock lock(mutex_);
    // Returns true as soon as a notice is waiting, without taking it; nextNotice() takes it.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !notices_.empty(); });
}

bool QueuedSoundDevice::nextNotice(SoundNotice& notice) {
    std::lock_guard lock(mutex_);
    if (notices_.empty()) return false;
    notice = notices_.front();
    notices_.pop_front();
    return true;
}

bool QueuedSoundDevice::lost() {
    std::lock_guard lock(mutex_);
    // Only an open device counts as lost; open() clears the flag.
    return open_ && lost_;
}

void QueuedSoundDevice::loseOutput() {
    std::lock_guard lock(mutex_);
    lost_ = true;
}

uint32_t QueuedSoundDevice::play(float* out, uint32_t frames) {
    std::lock_guard lock(mutex_);
    // A stopped device plays nothing, so played_ stands still.
    if (!open_ || paused_ || lost_) return 0;
    uint32_t done = 0;
    while (done < frames && !queue_.empty()) {
        SoundBuffer* head = queue_.front();
        // Takes as much as fits both the request and the rest of the head buffer: for example, 300
        // frames asked with 200 left in the head gives 200, then 100 from the next buffer.
        uint32_t n = std::min(frames - done, uint32_t(ChunkFrames) - headOffset_);
        // Each frame is two floats (stereo), so frame offsets are doubled.
        const float* from = head->data + headOffset_ * 2;
        if (out != nullptr) std::memcpy(out + done * 2, from, n * 2 * sizeof(float));
        // The sink sees the frames even when out is null.
        if (sink_) sink_(from, n);
        headOffset_ += n;
        played_ += n;
        done += n;
        // A fully played head buffer leaves the queue and posts Done, which also wakes the
        // waiters.
        if (headOffset_ == uint32_t(ChunkFrames)) {
            queue_.pop_front();
            headOffset_ = 0;
            post(SoundNotice::Done);
        }
    }
    return done;
}

void QueuedSoundDevice::setPlayedSink(PlayedSink sink) {
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
}

bool QueuedSoundDevice::isOpen() {
    std::lock_guard lock(mutex_);
    return open_;
}

bool QueuedSoundDevice::isPaused() {
    std::lock_guard lock(mutex_);
    return paused_;
}

int QueuedSoundDevice::queuedBuffers() {
    std::lock_guard lock(mutex_);
    return static_cast<int>(queue_.size());
}

bool QueuedSoundDevice::waitForQueued(int count, uint32_t timeoutMs) {
    std::unique_lock lock(mutex_);
    // Only buffers still in the queue count; buffers already played do not.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return static_cast<int>(queue_.size()) >= count; });
}

}  // namespace vantrel

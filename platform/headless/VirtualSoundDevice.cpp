/*
 * Plays nothing by itself: buffers queued by write are consumed only when advance is called, which
 * hands their frames to an optional sink and moves the played count on. All state sits under one
 * mutex, and changes wake waiters on one condition variable, so a test can block in waitForNotice
 * or waitForQueued until the other thread catches up. Notices collect in a deque until nextNotice
 * drains them.
 */
#include "platform/headless/VirtualSoundDevice.h"

#include <algorithm>
#include <chrono>

namespace vantrel {

// Takes no lock itself: every caller already holds mutex_, which notices_ and the waiting
// predicates rely on.
void VirtualSoundDevice::post(SoundNotice notice) {
    notices_.push_back(notice);
    changed_.notify_all();
}

bool VirtualSoundDevice::open() {
    std::lock_guard lock(mutex_);
    if (!available_) return false;
    open_ = true;
    paused_ = false;
    played_ = 0;
    post(SoundNotice::Open);
    return true;
}

void VirtualSoundDevice::reset() {
    std::lock_guard lock(mutex_);
    if (!open_) return;
    // One Done notice goes out for each buffer still queued, before the queue is emptied.
    for (size_t i = 0; i < queue_.size(); ++i) post(SoundNotice::Done);
    queue_.clear();
    headOffset_ = 0;
    played_ = 0;
}

void VirtualSoundDevice::prepare(SoundBuffer&) {}

void VirtualSoundDevice::write(SoundBuffer& buffer) {
    std::lock_guard lock(mutex_);
    if (!open_) return;
    queue_.push_back(&buffer);
    changed_.notify_all();
}

void VirtualSoundDevice::pause() {
    std::lock_guard lock(mutex_);
    if (open_) paused_ = true;
}

void VirtualSoundDevice::restart() {
    std::lock_guard lock(mutex_);
    if (open_) paused_ = false;
}

void VirtualSoundDevice::close() {
    std::lock_guard lock(mutex_);
    if (!open_) return;
    open_ = false;
    queue_.clear();
    headOffset_ = 0;
    played_ = 0;
    post(SoundNotice::Close);
}

uint32_t VirtualSoundDevice::playedFrames() {
    std::lock_guard lock(mutex_);
    return open_ ? played_ : 0;
}

bool VirtualSoundDevice::waitForNotice(uint32_t timeoutMs) {
    std::unique_lock lock(mutex_);
    // True as soon as any notice is waiting, without removing it; false on timeout.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !notices_.empty(); });
}

bool VirtualSoundDevice::nextNotice(SoundNotice& notice) {
    std::lock_guard lock(mutex_);
    if (notices_.empty()) return false;
    notice = notices_.front();
    notices_.pop_front();
    return true;
}

uint32_t VirtualSoundDevice::advance(uint32_t frames) {
    std::lock_guard lock(mutex_);
    if (!open_ || paused_) return 0;
    uint32_t done = 0;
    while (done < frames && !queue_.empty()) {
        SoundBuffer* head = queue_.front();
        // Takes whichever is smaller, what is left of the request or of the head buffer. With 100
        // frames left in the head and 150 asked for, 100 come from it, it is popped with a Done
        // notice, and 50 come from the next buffer.
        uint32_t n = std::min(frames - done, SoundBuffer::Frames - headOffset_);
        // Frames are interleaved stereo, two samples each, hence the offset times 2.
        if (sink_) sink_(head->data + headOffset_ * 2, n);
        headOffset_ += n;
        played_ += n;
        done += n;
        if (headOffset_ == SoundBuffer::Frames) {
            queue_.pop_front();
            headOffset_ = 0;
            post(SoundNotice::Done);
        }
    }
    return done;
}

void VirtualSoundDevice::setPlayedSink(PlayedSink sink) {
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
}

bool VirtualSoundDevice::isOpen() {
    std::lock_guard lock(mutex_);
    return open_;
}

bool VirtualSoundDevice::isPaused() {
    std::lock_guard lock(mutex_);
    return paused_;
}

int VirtualSoundDevice::queuedBuffers() {
    std::lock_guard lock(mutex_);
    return static_cast<int>(queue_.size());
}

// Rechecks the queue length on each wake-up from write or post; false if count is not reached in
// time.
bool VirtualSoundDevice::waitForQueued(int count, uint32_t timeoutMs) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return static_cast<int>(queue_.size()) >= count; });
}

}  // namespace vantrel

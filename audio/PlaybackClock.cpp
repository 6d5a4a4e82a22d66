/*
 * The position follows either the device's played frames plus LatencyOffset or a real-time frame
 * count. `last_` holds the highest value returned, so a switch or a backward device count never
 * moves the position back. Once the source is RealTime, neither start nor position switches away
 * from it.
 */
#include "audio/PlaybackClock.h"

#include "base/PlayClock.h"
#include "base/SongTempo.h"

namespace vantrel {

PlaybackClock::PlaybackClock() : last_(LatencyOffset) {}

void PlaybackClock::start(uint64_t nowUs, bool deviceAlive) {
    started_ = true;
    // A second start keeps the existing real-time anchor.
    if (source_ == Source::RealTime) return;
    if (deviceAlive) {
        source_ = Source::Device;
    } else {
        switchToRealTime(nowUs);
    }
}

void PlaybackClock::switchToRealTime(uint64_t nowUs) {
    source_ = Source::RealTime;
    // Anchoring at `last_` continues the count from the last reported frame without a jump.
    anchorFrames_ = last_;
    anchorUs_ = nowUs;
}

uint32_t PlaybackClock::position(uint64_t nowUs, bool deviceAlive, uint32_t devicePlayed) {
    if (source_ == Source::RealTime) {
        // A clock reading earlier than the anchor counts as no time elapsed.
        const uint64_t elapsedUs = nowUs > anchorUs_ ? nowUs - anchorUs_ : 0;
        // The product stays far inside 64 bits for any run.
        const uint32_t now = anchorFrames_ + static_cast<uint32_t>(elapsedUs * FramesPerSecond / 1'000'000);
        if (now > last_) last_ = now;
        return last_;
    }
    if (deviceAlive) {
        source_ = Source::Device;
        const uint32_t now = devicePlayed + LatencyOffset;
        if (now > last_) last_ = now;
        return last_;
    }
    // A device lost before playback started hands over at start.
    if (source_ == Source::Device && started_) switchToRealTime(nowUs);
    return last_;
}

}  // namespace vantrel

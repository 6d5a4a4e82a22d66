#pragma once
#include <cstdint>

namespace vantrel {

// The play position as the production sees it: the sound device's played frames plus
// LatencyOffset while a device plays, and a steady real-time count of frames when there
// is no device or it was lost, continuing from the position already reached. Without
// sound the picture then plays on silently to its end instead of standing still.
//
// Not thread-safe: its owner serialises the calls.
class PlaybackClock {
public:
    enum class Source { Waiting, Device, RealTime };

    PlaybackClock();

    // Playback begins at `nowUs` (steady microseconds). Without a live device the clock
    // runs on real time from here.
    void start(uint64_t nowUs, bool deviceAlive);
    // The position at `nowUs`. `deviceAlive` says whether an opened device still plays and
    // `devicePlayed` is its played-frame count. A device that was alive and is no longer
    // hands over to real time, from the last position returned, for good. LatencyOffset
    // until a device plays or start was called; never decreases.
    uint32_t position(uint64_t nowUs, bool deviceAlive, uint32_t devicePlayed);

    Source source() const { return source_; }

private:
    void switchToRealTime(uint64_t nowUs);

    Source source_ = Source::Waiting;
    bool started_ = false;
    uint32_t last_;
    uint32_t anchorFrames_ = 0;
    uint64_t anchorUs_ = 0;
};

}  // namespace vantrel

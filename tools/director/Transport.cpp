#include "tools/director/Transport.h"

#include <algorithm>
#include <cmath>

#include "base/PlayClock.h"
#include "base/SongTempo.h"

namespace vantrel::director {

double Transport::beat() const { return frame_ / SamplesPerBeat; }

uint32_t Transport::playPosition() const { return static_cast<uint32_t>(frame_) + LatencyOffset; }

void Transport::setSpeedIndex(int index) { speedIndex_ = std::clamp(index, 0, SpeedCount - 1); }

void Transport::seekBeat(double beat) {
    // The first whole frame at or after the beat: a seek to a cut shows the new shot.
    frame_ = std::min(std::ceil(std::clamp(beat, 0.0, endBeat_) * SamplesPerBeat), endBeat_ * SamplesPerBeat);
    ++jumps_;
}

void Transport::setLoop(double from, double to) {
    loopFrom_ = std::clamp(from, 0.0, endBeat_);
    loopTo_ = std::clamp(to, 0.0, endBeat_);
    if (loopTo_ <= loopFrom_) clearLoop();
}

void Transport::setLoopStart(double beat) { setLoop(beat, looping() ? loopTo_ : endBeat_); }

void Transport::setLoopEnd(double beat) { setLoop(looping() ? loopFrom_ : 0.0, beat); }

void Transport::wrap(double before) {
    // Only crossing the loop's end wraps: a seek outside the loop plays on from there.
    if (looping() && before < loopTo_ && beat() >= loopTo_) {
        seekBeat(loopFrom_);
    } else if (beat() >= endBeat_) {
        frame_ = endBeat_ * SamplesPerBeat;
        playing_ = false;
    }
}

void Transport::advance(double seconds) {
    if (!playing_) return;
    const double before = beat();
    frame_ += seconds * SampleRate * speed();
    wrap(before);
}

void Transport::followSound(double frame) {
    if (!playing_) return;
    const double before = beat();
    frame_ = frame;
    wrap(before);
}

}  // namespace vantrel::director

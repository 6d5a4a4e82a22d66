#pragma once
#include <cstdint>

namespace vantrel::director {

// Where the director is in the song and how it moves: play and pause, steps, seeks, a
// loop range and a playback speed. Positions are song frames (44,100 per second, without
// the clock's latency offset), kept fractional so slow speeds advance smoothly.
class Transport {
public:
    static constexpr int SpeedCount = 4;
    static constexpr double Speeds[SpeedCount] = {0.25, 0.5, 1.0, 2.0};

    explicit Transport(double endBeat) : endBeat_(endBeat) {}

    double beat() const;
    double frame() const { return frame_; }
    // What the graph's clock reads at this point: the frame plus LatencyOffset.
    uint32_t playPosition() const;
    bool playing() const { return playing_; }
    double speed() const { return Speeds[speedIndex_]; }
    // Sound plays only at normal speed.
    bool soundOn() const { return playing_ && speedIndex_ == 2; }
    bool looping() const { return loopTo_ > loopFrom_; }
    double loopFrom() const { return loopFrom_; }
    double loopTo() const { return loopTo_; }
    double endBeat() const { return endBeat_; }
    // Counts jumps (seeks, loop wraps); playback that follows compares it.
    uint32_t jumps() const { return jumps_; }

    void togglePlay() { playing_ = !playing_; }
    void setPlaying(bool playing) { playing_ = playing; }
    void setSpeedIndex(int index);
    int speedIndex() const { return speedIndex_; }
    // Moves to `beat`, held inside 0..endBeat; a jump.
    void seekBeat(double beat);
    // Steps by `beats` from the current beat.
    void stepBeats(double beats) { seekBeat(beat() + beats); }
    // Loops [from, to) in beats; to <= from ends the loop.
    void setLoop(double from, double to);
    void clearLoop() { loopFrom_ = loopTo_ = 0; }
    void setLoopStart(double beat);
    void setLoopEnd(double beat);

    // Advances by `seconds` of wall time at the current speed while playing; wraps when it
    // crosses the loop's end and stops at the song's end.
    void advance(double seconds);
    // Follows the sound, whose frame is the clock while it plays; wraps at the loop's end.
    void followSound(double frame);

private:
    void wrap(double before);

    double endBeat_;
    double frame_ = 0;
    bool playing_ = false;
    int speedIndex_ = 2;
    double loopFrom_ = 0;
    double loopTo_ = 0;
    uint32_t jumps_ = 0;
};

}  // namespace vantrel::director

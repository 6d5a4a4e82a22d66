#pragma once
#include <cstdint>

#include "base/SongTempo.h"

namespace vantrel {

// Frames (SampleRate) added to the device's played-frame count: the picture
// shows where the sound is about to be heard.
constexpr uint32_t LatencyOffset = 3528;

// The production's master clock: the sound device's play position in frames, plus
// LatencyOffset. Safe to read from the main thread while the audio thread runs.
class PlayClock {
public:
    virtual ~PlayClock() = default;
    virtual uint32_t playPosition() = 0;
};

// Song time in beats for a play position; the main loop and the beat clocks agree on it.
inline double beatsAt(uint32_t position) {
    return static_cast<double>(static_cast<float>(position)) / SamplesPerBeat;
}

}  // namespace vantrel

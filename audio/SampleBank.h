#pragma once
#include <cstdint>

namespace vantrel {

// What the sample player needs of one region of the General MIDI bank.
struct SampleRegion {
    const float* samples = nullptr;  // converted wave, sampleCount + 2 entries (guards at the end)
    uint32_t sampleCount = 0;        // values, not frames: a stereo wave holds 2 per frame
    uint16_t channels = 1;
    uint32_t sampleRate = 44100;
    int unityNote = 60;              // region's sample info, else the wave's
    bool hasLoop = false;
    uint32_t loopStart = 0;          // frames; a loop always lies inside the wave
    uint32_t loopLength = 0;
};

// The General MIDI sound bank (DLS level 1), read once at start-up and read-only after.
// An empty bank (missing or rejected file) has no instruments.
class SampleBank {
public:
    virtual ~SampleBank() = default;
    virtual int instrumentCount() const = 0;
    // The region that sounds `key` (0..127) on instrument `instrument` (0..count-1);
    // false when that key has no sound.
    virtual bool region(int instrument, int key, SampleRegion& out) const = 0;
};

}  // namespace vantrel

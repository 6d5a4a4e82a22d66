#pragma once
#include <cmath>

#include "audio/SynthContext.h"
#include "audio/SynthMath.h"

namespace vantrel {

// Wavetable selector s (5..19) reads table s - 5, interpolated; out of line.
double wavetableWaveform(const SynthContext& context, double phase, int selector);

// Oscillator shapes by selector byte, phase in [0, 2π]: 0 silence, 1 rising saw, 2 square,
// 3 triangle, 4 noise, 5..19 wavetable 0..14 (interpolated), 20..255 sine. Inline: it
// runs per sample in oscillators, LFOs and the flanger.
inline double waveform(SynthContext& context, double phase, int selector) {
    switch (selector) {
        case 0: return 0.0;
        case 1: return phase / Pi - 1.0;
        case 2: return phase <= Pi ? -1.0 : 1.0;
        case 3: return phase <= Pi ? 2.0 * phase / Pi - 1.0 : 3.0 - 2.0 * phase / Pi;
        case 4: return context.noise.noise();
        default: break;
    }
    if (selector <= 19) return wavetableWaveform(context, phase, selector);
    return std::sin(roundToFloat(phase));
}

}  // namespace vantrel

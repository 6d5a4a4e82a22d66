#pragma once
#include <cmath>

#include "audio/SynthContext.h"
#include "audio/SynthMath.h"

namespace vantrel {

// Waveform selector bytes, read by oscillators, LFOs and the flanger: 0 silence, 1 rising
// saw, 2 square, 3 triangle, 4 noise, 5..19 wavetable 0..14 (interpolated), 20..255 sine.
namespace waveformselector {
constexpr int Silence = 0, Saw = 1, Square = 2, Triangle = 3, Noise = 4;
constexpr int FirstWavetable = 5;
constexpr int Wavetables = 15;
constexpr int Sine = FirstWavetable + Wavetables;  // and every byte above
}  // namespace waveformselector

// Wavetable selector s (5..19) reads table s - 5, interpolated; out of line.
double wavetableWaveform(const SynthContext& context, double phase, int selector);

// The shape of a selector byte at phase in [0, 2π]. Inline: it runs per sample.
inline double waveform(SynthContext& context, double phase, int selector) {
    namespace w = waveformselector;
    switch (selector) {
        case w::Silence: return 0.0;
        case w::Saw: return phase / Pi - 1.0;
        case w::Square: return phase <= Pi ? -1.0 : 1.0;
        case w::Triangle: return phase <= Pi ? 2.0 * phase / Pi - 1.0 : 3.0 - 2.0 * phase / Pi;
        case w::Noise: return context.noise.noise();
        default: break;
    }
    if (selector < w::Sine) return wavetableWaveform(context, phase, selector);
    return std::sin(roundToFloat(phase));
}

}  // namespace vantrel

#pragma once

namespace vantrel {

struct SynthContext;

// Oscillator shapes by selector byte, phase in [0, 2π]: 0 silence, 1 rising saw, 2 square,
// 3 triangle, 4 noise, 5..19 wavetable 0..14 (interpolated), 20..255 sine.
double waveform(SynthContext& context, double phase, int selector);

}  // namespace vantrel

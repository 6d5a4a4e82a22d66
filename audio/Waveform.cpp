#include "audio/Waveform.h"

#include <cstdint>

namespace vantrel {

double wavetableWaveform(const SynthContext& context, double phase, int selector) {
    const double* table = context.Wavetables[selector - 5];
    const double q = phase * WavetableLength / TwoPi;
    const double k = std::floor(q);
    // & 511 is the positive remainder, also for a phase a hair below 0.
    const int64_t i0 = static_cast<int64_t>(k) & (WavetableLength - 1);
    const int64_t i1 = (i0 + 1) & (WavetableLength - 1);
    return table[i0] + (table[i1] - table[i0]) * (q - k);
}

}  // namespace vantrel

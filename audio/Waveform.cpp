#include "audio/Waveform.h"

#include <cmath>
#include <cstdint>

#include "audio/SynthContext.h"
#include "audio/SynthMath.h"

namespace vantrel {

double waveform(SynthContext& context, double phase, int selector) {
    switch (selector) {
        case 0: return 0.0;
        case 1: return phase / Pi - 1.0;
        case 2: return phase <= Pi ? -1.0 : 1.0;
        case 3: return phase <= Pi ? 2.0 * phase / Pi - 1.0 : 3.0 - 2.0 * phase / Pi;
        case 4: return context.noise.noise();
        default: break;
    }
    if (selector <= 19) {
        const double* table = context.Wavetables[selector - 5];
        const double q = phase * WavetableLength / TwoPi;
        const double k = std::floor(q);
        // & 511 is the positive remainder, also for a phase a hair below 0.
        const int64_t i0 = static_cast<int64_t>(k) & (WavetableLength - 1);
        const int64_t i1 = (i0 + 1) & (WavetableLength - 1);
        return table[i0] + (table[i1] - table[i0]) * (q - k);
    }
    return std::sin(roundToFloat(phase));
}

}  // namespace vantrel

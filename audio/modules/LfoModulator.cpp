/*
 * Advances the LFO phase by a rate from record byte 5, wraps it by one 2π past the top, and
 * returns byte 6's waveform as 0.5 w + 0.5.
 */
#include "audio/modules/LfoModulator.h"

#include "audio/SynthContext.h"
#include "audio/SynthMath.h"
#include "audio/Waveform.h"

namespace vantrel {

double modulateLfo(SynthContext& context, const uint8_t* p, ModulatorState& s) {
    // 2π x 16 Hz / 44100 at rate 255.
    s.phase += 1e-6f + 0.0022796138655f * context.tables->SquareTable[p[5]];
    if (s.phase > TwoPi) s.phase -= TwoPi;
    return 0.5 * waveform(context, s.phase, p[6]) + 0.5;
}

}  // namespace vantrel

/*
 * Eight-band equalizer: each band and then the sum are scaled by their gain byte, and the unsplit
 * input is left untouched.
 */
#include "audio/effects/MultibandEqualizer.h"

#include "audio/EffectTypes.h"
#include "audio/SynthContext.h"

namespace vantrel {

void MultibandEqualizer::process(SynthContext& context, const uint8_t* p, const double* from, double* to) {
    const LookupTables& t = *context.tables;
    splitter_.process(t, from, to, [&](int band, Stereo& x) {
        if (band < 0) return;
        const double g = t.GainTable[p[equalizerparameter::BandStride * band + equalizerparameter::Gain]];
        x.l *= g;
        x.r *= g;
    });
}

}  // namespace vantrel

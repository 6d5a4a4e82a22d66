/*
 * Soft saturation built on BandSplitter: each band, and finally the sum, is scaled by its gain and
 * then saturated with its own drive.
 */
#include "audio/effects/MultibandSaturator.h"

#include <cmath>

#include "audio/EffectTypes.h"
#include "audio/SynthContext.h"

namespace vantrel {

namespace {

// Passes ±1 unchanged for any e and lifts smaller magnitudes: x = 0.5, e = 2 gives 0.75.
double saturate(double x, double e) { return (1.0 + e) * x / (1.0 + e * roundToFloat(std::fabs(x))); }

}  // namespace

void MultibandSaturator::process(SynthContext& context, const uint8_t* p, const double* from, double* to) {
    namespace q = saturatorparameter;
    const LookupTables& t = *context.tables;
    splitter_.process(t, from, to, [&](int band, Stereo& x) {
        if (band < 0) return;
        const uint8_t* fields = p + q::BandStride * band;
        const double g = t.GainTable[fields[q::Gain]];
        const uint8_t k = fields[q::Drive];
        // Full drive stops short of 1, where e would be infinite.
        const double c = k == 255 ? double(0.9999f) : t.SquareTable[k];
        // Drive 0 gives e = 0, a plain pass-through; c = 0.5 gives e = 2.
        const double e = 2.0 * c / (1.0 - c);
        x.l = saturate(x.l * g, e);
        x.r = saturate(x.r * g, e);
    });
}

}  // namespace vantrel

/*
 * Soft-saturates each channel. The sample is scaled by the gain from byte 1 times drive + 1 from
 * byte 2, then bent towards ±out, where out comes from byte 3.
 */
#include "audio/modules/Saturator.h"

#include "audio/LookupTables.h"

namespace vantrel {

namespace {

double saturate(double x, double inGain, double out) {
    const double s = x * inGain;
    // With out = 1, s = 1 gives 0.5 and s = 3 gives 0.75.
    return x >= 0.0 ? out * (1.0 - 1.0 / (1.0 + s)) : out * (1.0 / (1.0 - s) - 1.0);
}

}  // namespace

void runSaturator(const LookupTables& t, const uint8_t* p, Stereo& x) {
    const double inGain = t.GainTable[p[1]] * (t.SquareTable[p[2]] + 1.0);
    const double out = t.GainTable[p[3]];
    x.l = saturate(x.l, inGain, out);
    x.r = saturate(x.r, inGain, out);
}

}  // namespace vantrel

/*
 * Runs a two-stage resonant low-pass on each channel, or subtracts it from the input when record
 * byte 3 is 1. The cutoff moves from byte 4's value to byte 5's over the attack (byte 6), then to
 * byte 1's over the decay (byte 7), along a squared ramp, and then holds.
 */
#include "audio/modules/ResonantFilter.h"

#include "audio/SynthContext.h"
#include "audio/Voice.h"

namespace vantrel {

namespace {

// Each stage is a one-pole step. The first stage also adds fb times the gap between the two
// stages, which raises the response near the cutoff.
double filterStage(double x, double f, double fb, double& s0, double& s1) {
    s0 += f * (x - s0 + fb * (s0 - s1));
    s1 += f * (s0 - s1);
    return s1;
}

}  // namespace

void runResonantFilter(SynthContext& context, const Voice& voice, const uint8_t* p,
                       ResonantFilterState& state, Stereo& x) {
    const LookupTables& t = *context.tables;
    const double time = voice.count;
    const double ta = EnvelopeSpan * t.SquareTable[p[6]];
    const double td = EnvelopeSpan * t.SquareTable[p[7]];
    double f;
    if (time < ta) {
        // Halfway through the attack, r = 0.5 and k = 0.25, so f is three quarters start value and
        // one quarter peak value.
        const double r = roundToFloat(time / ta);
        const double k = r * r;
        f = (1.0 - k) * t.CurveTable[p[4]] + k * t.CurveTable[p[5]];
    } else if (time - ta < td) {
        const double r = roundToFloat((time - ta) / td);
        const double k = r * r;
        f = (1.0 - k) * t.CurveTable[p[5]] + k * t.CurveTable[p[1]];
    } else {
        f = t.CurveTable[p[1]];
    }
    f *= 0.99f;
    const double q = 0.98f * t.LinearTable[p[2]];
    const double fb = q + q / (1.0 - f);
    const double lowL = filterStage(x.l, f, fb, state.s0[0], state.s1[0]);
    const double lowR = filterStage(x.r, f, fb, state.s0[1], state.s1[1]);
    if (p[3] == 1) {
        x.l -= lowL;
        x.r -= lowR;
    } else {
        x.l = lowL;
        x.r = lowR;
    }
}

}  // namespace vantrel

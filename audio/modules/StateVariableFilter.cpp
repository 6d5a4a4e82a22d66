/*
 * Filters each channel with a state-variable filter whose coefficient comes from record byte 1. A
 * non-zero byte 2 returns the input minus the low-pass; zero returns the low-pass.
 */
#include "audio/modules/StateVariableFilter.h"

#include "audio/LookupTables.h"

namespace vantrel {

namespace {

// lp is updated first, so each sample's hp uses the new low-pass and the old band-pass.
double filterChannel(double x, double c, bool highPass, double& lp, double& bp, double& hp) {
    lp = lp + c * bp + Epsilon;
    hp = x + Epsilon - lp - bp;
    bp = bp + c * hp + Epsilon;
    return highPass ? x - lp : lp;
}

}  // namespace

void runStateVariableFilter(const LookupTables& t, const uint8_t* p, StateVariableFilterState& s,
                            Stereo& x) {
    const double c = t.CurveTable[p[1]];
    const bool highPass = p[2] != 0;
    x.l = filterChannel(x.l, c, highPass, s.lp[0], s.bp[0], s.hp[0]);
    x.r = filterChannel(x.r, c, highPass, s.lp[1], s.bp[1], s.hp[1]);
}

}  // namespace vantrel

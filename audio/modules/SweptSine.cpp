#include "audio/modules/SweptSine.h"

#include <cmath>

#include "audio/SynthContext.h"
#include "audio/Voice.h"

namespace vantrel {

void runSweptSine(SynthContext& context, const Voice& voice, const uint8_t* p,
                  SweptSineState& state, Stereo& x) {
    const LookupTables& t = *context.tables;
    const double ts = 88200.0 * t.SquareTable[p[1]];  // up to 2 s
    const double time = voice.count;
    const double y = time < ts ? 1.0 - time / ts : 0.0;
    // p2 is the end frequency in Hz: π p2 / 22050 radians per sample.
    const double inc = y * voice.increment * t.SemitoneTable[p[4] % 48] + (1.0 - y) * Pi * p[2] / 22050.0;
    state.phase += inc;
    const double v = std::sin(roundToFloat(state.phase)) * t.SquareTable[p[3]];
    x.l += v;
    x.r += v;
}

}  // namespace vantrel

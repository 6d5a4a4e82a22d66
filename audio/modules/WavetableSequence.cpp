/*
 * Plays the patch bank's wavetables in order. Each call advances the counter and moves on one
 * table every WavetableLength calls, starting at byte 1 and stopping at byte 2's table. It adds
 * the sample with gain from byte 3 and pan from byte 4.
 */
#include "audio/modules/WavetableSequence.h"

#include <algorithm>

#include "audio/SynthContext.h"

namespace vantrel {

void runWavetableSequence(SynthContext& context, const uint8_t* p, WavetableSequenceState& s,
                          Stereo& x) {
    const LookupTables& t = *context.tables;
    s.counter += 1;
    const int k = s.counter;
    // A last table past the 16 that exist repeats table 15.
    const int last = std::min<int>(p[2], WavetableCount - 1);
    // With p1 = 2, counter 2 WavetableLength + 5 reads table 4 at index 5. If p1 exceeds last,
    // last is used.
    const int table = std::min(p[1] + k / WavetableLength, last);
    const double v = context.Wavetables[table][k % WavetableLength];
    const double gain = t.GainTable[p[3]];
    x.l += v * gain * t.PanLeftTable[p[4]];
    x.r += v * gain * t.PanRightTable[p[4]];
}

}  // namespace vantrel

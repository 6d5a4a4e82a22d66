/*
 * Feedback delay over one interleaved line shared by both channels, run as a flat stream of
 * values.
 */
#include "audio/effects/Delay.h"

#include "audio/EffectTypes.h"
#include "audio/SynthContext.h"
#include "audio/SynthMath.h"

namespace vantrel {

Delay::Delay() : line_(new double[LineValues]()) {}

void Delay::process(SynthContext& context, const uint8_t* p, const double* from, double* to) {
    const LookupTables& t = *context.tables;
    // 689 frames (15.6 ms) per step of p2, up to 4 s.
    namespace q = delayparameter;
    // Doubling counts values, not frames: p2 = 255 gives 352800 values, the whole line; p2 = 0
    // gives 1378.
    const int length = 2 * ((p[q::Time] + 1) * 176400 / 256);
    const double wet = t.SquareTable[p[q::Wet]];
    const double feedback = t.SquareTable[p[q::Feedback]];
    const double dry = t.SquareTable[p[q::Dry]];
    for (int i = 0; i < BlockValues; ++i) {
        const double x = from[i];
        const double d = line_[index_];
        to[i] = dry * x + wet * d;
        line_[index_] = x + feedback * d;
        // Wrapping at the current length lets the time byte shorten the loop without moving the
        // buffer.
        index_ = (index_ + 1) % length;
    }
}

}  // namespace vantrel

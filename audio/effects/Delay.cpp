#include "audio/effects/Delay.h"

#include "audio/SynthContext.h"
#include "audio/SynthMath.h"

namespace vantrel {

Delay::Delay() : line_(new double[LineValues]()) {}

void Delay::process(SynthContext& context, const uint8_t* p, const double* from, double* to) {
    const LookupTables& t = *context.tables;
    // 689 frames (15.6 ms) per step of p2, up to 4 s.
    const int length = 2 * ((p[2] + 1) * 176400 / 256);
    const double wet = t.SquareTable[p[0]];
    const double feedback = t.SquareTable[p[1]];
    const double dry = t.SquareTable[p[3]];
    for (int i = 0; i < BlockValues; ++i) {
        const double x = from[i];
        const double d = line_[index_];
        to[i] = dry * x + wet * d;
        line_[index_] = x + feedback * d;
        index_ = (index_ + 1) % length;
    }
}

}  // namespace vantrel

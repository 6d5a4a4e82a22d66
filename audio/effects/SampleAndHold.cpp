/*
 * Sample-and-hold that repeats a captured frame until a fractional counter calls for the next.
 */
#include "audio/effects/SampleAndHold.h"

#include "audio/EffectTypes.h"
#include "audio/SynthContext.h"

namespace vantrel {

void SampleAndHold::process(SynthContext& context, const uint8_t* p, const double* from, double* to) {
    const uint8_t rate = p[sampleholdparameter::Rate];
    const double step = rate == 0 ? 1.0 : 0.5 * context.tables->SquareTable[rate];
    for (int i = 0; i < TickFrames; ++i) {
        // The counter carries across blocks; step 0.25 captures every fourth frame.
        counter_ += step;
        if (counter_ >= 1.0) {
            held_ = {from[2 * i], from[2 * i + 1]};
            counter_ -= 1.0;
        }
        to[2 * i] = held_.l;
        to[2 * i + 1] = held_.r;
    }
}

}  // namespace vantrel

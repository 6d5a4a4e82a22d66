/*
 * Hard-clipping distortion applied value by value to the interleaved block.
 */
#include "audio/effects/Distortion.h"

#include <algorithm>
#include <cmath>

#include "audio/EffectTypes.h"
#include "audio/SynthContext.h"
#include "audio/SynthMath.h"

namespace vantrel {

void Distortion::process(SynthContext& context, const uint8_t* p, const double* from, double* to) {
    const LookupTables& t = *context.tables;
    namespace q = distortionparameter;
    const double gain = t.GainTable[p[q::Drive]];
    const double threshold = 1.0 - t.LinearTable[p[q::Knee]];
    const double extra = t.GainTable[p[q::Boost]];
    const double level = t.LinearTable[p[q::Ceiling]];
    for (int i = 0; i < BlockValues; ++i) {
        double y = gain * from[i];
        // Values whose magnitude, rounded to float, reaches the threshold are scaled once more
        // before the clamp, so the knee adds gain only to loud values.
        if (roundToFloat(std::fabs(y)) >= threshold) y *= extra;
        to[i] = std::clamp(y, -level, level);
    }
}

}  // namespace vantrel

#include "audio/effects/Distortion.h"

#include <algorithm>
#include <cmath>

#include "audio/SynthContext.h"
#include "audio/SynthMath.h"

namespace vantrel {

void Distortion::process(SynthContext& context, const uint8_t* p, const double* from, double* to) {
    const LookupTables& t = *context.tables;
    const double gain = t.GainTable[p[0]];
    const double threshold = 1.0 - t.LinearTable[p[1]];
    const double extra = t.GainTable[p[2]];
    const double level = t.LinearTable[p[3]];
    for (int i = 0; i < BlockValues; ++i) {
        double y = gain * from[i];
        if (roundToFloat(std::fabs(y)) >= threshold) y *= extra;
        to[i] = std::clamp(y, -level, level);
    }
}

}  // namespace vantrel

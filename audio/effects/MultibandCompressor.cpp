/*
 * Compressor built on BandSplitter. The input is scaled once, then each band and the final sum get
 * their own detector and smoothed gain.
 */
#include "audio/effects/MultibandCompressor.h"

#include <algorithm>
#include <cmath>

#include "audio/EffectTypes.h"
#include "audio/SynthContext.h"

namespace vantrel {

void MultibandCompressor::process(SynthContext& context, const uint8_t* p, const double* from, double* to) {
    namespace c = compressorparameter;
    const LookupTables& t = *context.tables;
    splitter_.process(t, from, to, [&](int band, Stereo& x) {
        if (band < 0) {
            const double g = t.GainTable[p[c::Input]];
            x.l *= g;
            x.r *= g;
            return;
        }
        const uint8_t* q = p + c::BandStride * band;
        Detector& d = bands_[band];
        const double inGain = t.GainTable[q[c::Gain]];
        x.l *= inGain;
        x.r *= inGain;
        d.sum -= d.ring[d.index];
        d.ring[d.index] = std::max(x.l * x.l, x.r * x.r);
        d.sum += d.ring[d.index];
        // Twice the mean square under the root makes a sine of amplitude A read as A.
        d.level = std::sqrt(roundToFloat(2.0 * d.sum / DetectorFrames));
        d.index = (d.index + 1) % DetectorFrames;
        const double threshold = t.GainTable[q[c::Threshold]];
        double target = 1.0;
        uint8_t speed = q[c::Release];
        if (d.level > threshold) {
            const float ratio = static_cast<float>(threshold / d.level);
            // Ratio byte 0 gives exponent 0 and no reduction; larger ratios push the exponent
            // toward 1, where the target is threshold / level. Example: level at twice the
            // threshold with exponent 0.5 gives 0.707.
            const float exponent = static_cast<float>(1.0 - 1.0 / (255.0 * t.SquareTable[q[c::Ratio]] + 1.0));
            target = std::pow(double(ratio), double(exponent));
            // Above the threshold the gain moves at the attack speed, otherwise back toward 1 at
            // the release speed.
            speed = q[c::Attack];
        }
        d.gain += (target - d.gain) * t.SmoothingTable[speed];
        const double g = t.GainTable[q[c::Makeup]] * d.gain + Epsilon;
        x.l *= g;
        x.r *= g;
    });
}

}  // namespace vantrel

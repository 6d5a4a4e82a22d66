/*
 * Multiband delay built on BandSplitter. One write counter, w_, serves the feedback line and all
 * band lines. It advances only at the sum, so every band of a frame writes the same slot.
 */
#include "audio/effects/MultibandDelay.h"

#include "audio/EffectTypes.h"
#include "audio/SynthContext.h"

namespace vantrel {

MultibandDelay::MultibandDelay()
    : bandLines_(new double[SplitBands * 2 * BandFrames]()), feedback_(new double[2 * FeedbackFrames]()) {}

void MultibandDelay::process(SynthContext& context, const uint8_t* p, const double* from, double* to) {
    namespace q = banddelayparameter;
    const LookupTables& t = *context.tables;
    splitter_.process(t, from, to, [&](int band, Stereo& x) {
        if (band < 0) {
            dry_ = x;
            // Adding FeedbackReach keeps the index non-negative. The tap reads the frame written
            // 441 + p16 x 21609 / 255 frames earlier: 441 at p16 = 0 and 22050 at 255.
            const int tap = (w_ - p[q::FeedbackTime] * FeedbackReach / 255 + FeedbackReach) % FeedbackFrames;
            const double amount = t.SquareTable[p[q::FeedbackAmount]];
            x.l += amount * feedback_[2 * tap];
            x.r += amount * feedback_[2 * tap + 1];
        } else if (band < 8) {
            double* line = bandLines_.get() + band * 2 * BandFrames;
            const int i = (w_ + 1) % BandFrames;
            line[2 * i] = x.l;
            line[2 * i + 1] = x.r;
            const uint8_t* fields = p + q::BandStride * band;
            // Time 0 reads the value just written, undelayed; 255 reads 4409 frames back.
            const int k = (i - fields[q::Time] * (BandFrames - 1) / 255 + BandFrames) % BandFrames;
            const double level = t.SquareTable[fields[q::Level]];
            x.l = level * line[2 * k];
            x.r = level * line[2 * k + 1];
        } else {
            const int slot = w_ % FeedbackFrames;
            feedback_[2 * slot] = x.l;
            feedback_[2 * slot + 1] = x.r;
            // 44100 is a multiple of both 4410 and 22050, so both line indices run on without a
            // jump at the wrap.
            w_ = (w_ + 1) % (2 * FeedbackFrames);
            const double m = t.LinearTable[p[q::DryMix]];
            // Dry mix 0 outputs only the delayed sum. The dry input was captured before the
            // feedback was added.
            x.l = (1.0 - m) * x.l + m * dry_.l;
            x.r = (1.0 - m) * x.r + m * dry_.r;
        }
    });
}

}  // namespace vantrel

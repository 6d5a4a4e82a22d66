#include "audio/effects/MultibandDelay.h"

#include "audio/SynthContext.h"

namespace vantrel {

MultibandDelay::MultibandDelay()
    : bandLines_(new double[8 * 2 * BandFrames]()), feedback_(new double[2 * FeedbackFrames]()) {}

void MultibandDelay::process(SynthContext& context, const uint8_t* p, const double* from, double* to) {
    const LookupTables& t = *context.tables;
    splitter_.process(t, from, to, [&](int band, Stereo& x) {
        if (band < 0) {
            dry_ = x;
            const int tap = (w_ - p[16] * 21609 / 255 + 21609) % FeedbackFrames;
            const double amount = t.SquareTable[p[17]];
            x.l += amount * feedback_[2 * tap];
            x.r += amount * feedback_[2 * tap + 1];
        } else if (band < 8) {
            double* line = bandLines_.get() + band * 2 * BandFrames;
            const int i = (w_ + 1) % BandFrames;
            line[2 * i] = x.l;
            line[2 * i + 1] = x.r;
            const int k = (i - p[2 * band] * 4409 / 255 + BandFrames) % BandFrames;
            const double level = t.SquareTable[p[2 * band + 1]];
            x.l = level * line[2 * k];
            x.r = level * line[2 * k + 1];
        } else {
            const int slot = w_ % FeedbackFrames;
            feedback_[2 * slot] = x.l;
            feedback_[2 * slot + 1] = x.r;
            w_ = (w_ + 1) % (2 * FeedbackFrames);
            const double m = t.LinearTable[p[18]];
            x.l = (1.0 - m) * x.l + m * dry_.l;
            x.r = (1.0 - m) * x.r + m * dry_.r;
        }
    });
}

}  // namespace vantrel

#pragma once
#include <memory>

#include "audio/EffectRecord.h"
#include "audio/EffectTypes.h"
#include "audio/effects/BandSplitter.h"

namespace vantrel {

// multiband delay (type 6): the input plus a feedback tap (p16 time, p17 amount) is split;
// band b is delayed by up to 4409 frames (p(2b)) and scaled (p(2b + 1)); the sum feeds the
// feedback line and is mixed with the dry input (p18).
class MultibandDelay final : public Effect {
public:
    static constexpr int BandFrames = 4410;       // 100 ms per band line
    static constexpr int FeedbackFrames = 22050;  // 0.5 s
    // The feedback tap's time byte reaches back over this many frames of the line.
    static constexpr int FeedbackReach = 21609;

    MultibandDelay();
    void process(SynthContext& context, const uint8_t* p, const double* from, double* to) override;

private:
    Stereo dry_;
    BandSplitter splitter_;
    std::unique_ptr<double[]> bandLines_;  // SplitBands lines of BandFrames stereo frames
    std::unique_ptr<double[]> feedback_;   // FeedbackFrames stereo frames
    int w_ = 0;                            // 0 .. 2 x FeedbackFrames - 1
};

}  // namespace vantrel

#pragma once

#include "audio/EffectRecord.h"
#include "audio/EffectTypes.h"
#include "audio/effects/BandSplitter.h"

namespace vantrel {

// multiband compressor (type 1): input x gain p54; per band b (0..7, 8 = the sum) with
// q0..q5 = p(6b)..p(6b + 5): x gain q0, an 88-frame RMS detector against threshold q1,
// ratio q3, attack speed q2, release speed q4, then x (makeup q5 x gain). The gain starts
// at 0, so the compressor fades in with its release speed.
class MultibandCompressor final : public Effect {
public:
    static constexpr int DetectorFrames = 88;  // 2 ms

    void process(SynthContext& context, const uint8_t* p, const double* from, double* to) override;

private:
    struct Detector {
        double ring[DetectorFrames] = {};
        int index = 0;
        double sum = 0.0;
        double level = 0.0;
        double gain = 0.0;
    };

    BandSplitter splitter_;
    Detector bands_[SplitStages];
};

}  // namespace vantrel

#pragma once

#include "audio/EffectRecord.h"
#include "audio/SynthMath.h"

namespace vantrel {

// sample-and-hold (type 3): per frame the output is the held frame; a new frame is taken
// every 1 / (0.5 rate^2) frames (every frame at p0 = 0).
class SampleAndHold final : public Effect {
public:
    void process(SynthContext& context, const uint8_t* p, const double* from, double* to) override;

private:
    double counter_ = 0.0;
    Stereo held_;
};

}  // namespace vantrel

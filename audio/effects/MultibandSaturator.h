#pragma once

#include "audio/EffectRecord.h"
#include "audio/effects/BandSplitter.h"

namespace vantrel {

// multiband saturator (type 7): band b (0..7, 8 = the sum) x gain p(2b), then
// x -> (1 + e) x / (1 + e |x|) with e from the drive p(2b + 1).
class MultibandSaturator final : public Effect {
public:
    void process(SynthContext& context, const uint8_t* p, const double* from, double* to) override;

private:
    BandSplitter splitter_;
};

}  // namespace vantrel

#pragma once

#include "audio/EffectRecord.h"
#include "audio/effects/BandSplitter.h"

namespace vantrel {

// multiband equalizer (type 5): band b (0..7) x gain p_b, the sum x gain p8; 127 is unity.
class MultibandEqualizer final : public Effect {
public:
    void process(SynthContext& context, const uint8_t* p, const double* from, double* to) override;

private:
    BandSplitter splitter_;
};

}  // namespace vantrel

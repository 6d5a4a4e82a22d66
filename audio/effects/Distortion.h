#pragma once

#include "audio/EffectRecord.h"

namespace vantrel {

// distortion (type 2): per value y = gain x; values at or above the threshold get the
// extra gain; the result is clamped to ±level.
class Distortion final : public Effect {
public:
    void process(SynthContext& context, const uint8_t* p, const double* from, double* to) override;
};

}  // namespace vantrel

#pragma once
#include <memory>

#include "audio/EffectRecord.h"

namespace vantrel {

// delay (type 0): per value x -> dry x + wet line[i]; line[i] = x + feedback line[i]. Left
// and right share one line, so both are delayed by floor((p2 + 1) 176400 / 256) frames.
class Delay final : public Effect {
public:
    static constexpr int LineValues = 352800;  // 4 s of stereo frames

    Delay();
    void process(SynthContext& context, const uint8_t* p, const double* from, double* to) override;

private:
    std::unique_ptr<double[]> line_;
    int index_ = 0;
};

}  // namespace vantrel

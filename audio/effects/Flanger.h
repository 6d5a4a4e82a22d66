#pragma once
#include <memory>

#include "audio/EffectRecord.h"

namespace vantrel {

// flanger (type 4): per frame x -> x - g ring[x delayed by 5..4085 frames, swept by an
// LFO]; g follows the depth byte smoothly. Only input frames enter the ring.
class Flanger final : public Effect {
public:
    static constexpr int RingFrames = 22050;  // 0.5 s

    Flanger();
    void process(SynthContext& context, const uint8_t* p, const double* from, double* to) override;

private:
    std::unique_ptr<double[]> ring_;  // stereo frames
    int write_ = 0;
    double phase_ = 0.0;
    double gain_ = 0.0;
    // Read positions of the last 16 frames: each frame reads the one computed a frame
    // earlier (the previous block's last for frame 0).
    int reads_[16] = {};
};

}  // namespace vantrel

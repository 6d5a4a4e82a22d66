/*
 * Flanger that writes each input frame into a ring and subtracts a frame read back at an LFO-swept
 * delay, producing comb notches.
 */
#include "audio/effects/Flanger.h"

#include <cmath>

#include "audio/EffectTypes.h"
#include "audio/SynthContext.h"
#include "audio/SynthMath.h"
#include "audio/Waveform.h"

namespace vantrel {

Flanger::Flanger() : ring_(new double[2 * RingFrames]()) {}

void Flanger::process(SynthContext& context, const uint8_t* p, const double* from, double* to) {
    namespace q = flangerparameter;
    const LookupTables& t = *context.tables;
    for (int i = 0; i < TickFrames; ++i) {
        ring_[2 * write_] = from[2 * i];
        ring_[2 * write_ + 1] = from[2 * i + 1];
        write_ = (write_ + 1) % RingFrames;
        // 0.7 Hz .. 2.7 Hz.
        phase_ += 0.0001f + 0.00028495173f * t.SquareTable[p[q::Rate]];
        if (phase_ > TwoPi) phase_ -= TwoPi;
        const double sweep = waveform(context, phase_, p[q::Waveform]) * t.SquareTable[p[q::Sweep]];
        // The sweep lies in -1..1, so (sweep + 1) lies in 0..2: depth 255 reaches 2 x 8 x 255 + 5
        // = 4085 frames, and depth 0 stays at 5.
        const double delay = std::nearbyint((sweep + 1.0) * 8.0 * p[q::Depth] + 5.0);
        reads_[i % 16] = (write_ - static_cast<int>(delay) + RingFrames) % RingFrames;
        // Reads the position stored one frame earlier; for frame 0, slot 15 holds the previous
        // block's frame 127.
        const int position = reads_[(i + 15) % 16];
        // One-pole glide toward the mix level. gain_ starts at 0, so the effect fades in over a
        // few thousand frames.
        gain_ = 0.9995 * gain_ + 0.0005 * t.SquareTable[p[q::Mix]];
        to[2 * i] = from[2 * i] - gain_ * ring_[2 * position];
        to[2 * i + 1] = from[2 * i + 1] - gain_ * ring_[2 * position + 1];
    }
}

}  // namespace vantrel

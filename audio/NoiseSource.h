#pragma once
#include <cstdint>

namespace vantrel {

// The noise shared by all voices and effects of one synthesizer: two 16-bit
// multiply-with-carry generators. Restarting the song restarts the sequence.
struct NoiseSource {
    uint32_t z = 54321;
    uint32_t w = 12345;

    // A value in [-1, 1), never 1: 23 random mantissa bits of a float in [2, 4), minus 3.
    double noise();
};

}  // namespace vantrel

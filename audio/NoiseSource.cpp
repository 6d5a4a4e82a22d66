/*
 * Draws uniform noise by packing generator bits into a float.
 */
#include "audio/NoiseSource.h"

#include <cstring>

namespace vantrel {

double NoiseSource::noise() {
    auto draw = [this] {
        z = 36969u * (z & 0xFFFFu) + (z >> 16);
        w = 18000u * (w & 0xFFFFu) + (w >> 16);
        return (z << 16) + w;
    };
    const uint32_t a = draw();
    const uint32_t b = draw();
    // Exponent bits 0x40000000 hold the float in [2, 4), and the low bits fill its mantissa.
    const uint32_t bits = 0x40000000u | ((a & 0x7Fu) << 16) | (b & 0x7FFFFFu);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return static_cast<double>(value - 3.0f);
}

}  // namespace vantrel

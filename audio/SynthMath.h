#pragma once
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "audio/FrameCounts.h"
#include "base/SongTempo.h"

namespace vantrel {

// Shared constants and rounding helpers of the synthesizer. All synthesis runs in double
// precision; where a value is stored as a single-precision number it is rounded here.

constexpr int BlockValues = 2 * TickFrames;  // interleaved left/right doubles of a block

// 5 s: envelope and filter-sweep times are this span x SquareTable[byte].
constexpr double EnvelopeSpan = 5.0 * SampleRate;

constexpr double Pi = std::numbers::pi_v<float>;  // π as a single-precision value
constexpr double TwoPi = 2.0 * Pi;
constexpr double Epsilon = 2.3283064365386963e-10;  // 2^-32, keeps recursive filters out of denormals

// Rounds to the nearest single-precision value.
inline double roundToFloat(double x) { return static_cast<double>(static_cast<float>(x)); }

// Rounds to the nearest integer (ties to even) and keeps the low 8 bits, as a parameter
// byte written by a modulator or a controller lane. Values that are not finite give 0 so
// that a runaway filter can never turn into an out-of-range conversion.
inline uint8_t wrapToByte(double x) {
    // Adding and removing 1.5 x 2^52 rounds to an integer in the default rounding mode
    // (nearest, ties to even) for |x| < 2^51; parameter values stay far inside that.
    // (Needs double arithmetic without excess precision, as SSE2 gives.)
#if FLT_EVAL_METHOD == 0
    constexpr double RoundingBias = 6755399441055744.0;
    if (std::fabs(x) < 1e15) return static_cast<uint8_t>(static_cast<int64_t>((x + RoundingBias) - RoundingBias) & 0xFF);
#endif
    const double r = std::nearbyint(x);
    if (!std::isfinite(r)) return 0;
    return static_cast<uint8_t>(static_cast<int64_t>(std::fmod(r, 256.0)) & 0xFF);
}

struct Stereo {
    double l = 0.0;
    double r = 0.0;
};

}  // namespace vantrel

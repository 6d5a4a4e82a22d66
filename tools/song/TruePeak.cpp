/*
 * Estimates the true peak by taking, for each sample, its own magnitude and three interpolated
 * points after it, computed from a precomputed windowed-sinc table.
 */
#include "tools/song/TruePeak.h"

#include <array>
#include <cmath>
#include <numbers>

namespace vantrel::song {
namespace {

constexpr int Oversampling = 4;
constexpr int HalfTaps = 12;  // samples on each side of an interpolated point

// taps[p][k]: the weight of sample n + k - HalfTaps + 1 for the point p / 4 after n.
using Taps = std::array<std::array<double, 2 * HalfTaps>, Oversampling>;

Taps interpolationTaps() {
    Taps taps{};
    // Row 0 stays zero because the point at n is the sample itself, read directly.
    for (int p = 1; p < Oversampling; ++p) {
        const double fraction = double(p) / Oversampling;
        for (int k = 0; k < 2 * HalfTaps; ++k) {
            const double t = double(k - HalfTaps + 1) - fraction;  // distance from the point
            const double sinc = std::sin(std::numbers::pi * t) / (std::numbers::pi * t);
            // A raised cosine over ±HalfTaps tapers the sinc. t is never whole, because the
            // fraction lies strictly between 0 and 1, so the sinc never divides by zero.
            const double window = 0.5 + 0.5 * std::cos(std::numbers::pi * t / HalfTaps);
            taps[p][k] = sinc * window;
        }
    }
    return taps;
}

}  // namespace

double truePeak(const std::vector<double>& s, size_t from, size_t to) {
    // The table is built once, on the first call.
    static const Taps taps = interpolationTaps();
    const size_t frames = s.size() / 2;
    double peak = 0;
    for (size_t n = from; n < to && n < frames; ++n) {
        for (int c = 0; c < 2; ++c) {
            peak = std::fmax(peak, std::fabs(s[2 * n + c]));
            for (int p = 1; p < Oversampling; ++p) {
                double sum = 0;
                for (int k = 0; k < 2 * HalfTaps; ++k) {
                    const long long i = static_cast<long long>(n) + k - HalfTaps + 1;
                    // Taps beyond the buffer's ends count as silence. Samples outside [from, to)
                    // but inside the buffer still contribute.
                    if (i >= 0 && i < static_cast<long long>(frames)) sum += taps[p][k] * s[2 * size_t(i) + c];
                }
                peak = std::fmax(peak, std::fabs(sum));
            }
        }
    }
    return peak;
}

}  // namespace vantrel::song

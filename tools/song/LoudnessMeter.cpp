/*
 * Measures the gated integrated loudness of an interleaved stereo span. Each channel runs through
 * its own shelf and high-pass biquads, and the squared outputs of both channels are summed per
 * frame. Those sums are averaged over overlapping blocks, then averaged again under an absolute
 * gate and a relative gate. integratedLoudness builds fresh filters on each call, so no filter
 * history carries from one call to the next.
 */
#include "tools/song/LoudnessMeter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vantrel::song {
namespace {
}

Biquad kWeightingShelf(double rate) {
    const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    // k is the prewarped frequency of the bilinear transform, and every coefficient is divided by
    // a0 so the biquad's own a0 is 1.
    const double k = std::tan(std::numbers::pi * f0 / rate);
    const double vh = std::pow(10.0, gainDb / 20.0), vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1.0 + k / q + k * k;
    return {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
            2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

Biquad kWeightingHighPass(double rate) {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double k = std::tan(std::numbers::pi * f0 / rate);
    const double a0 = 1.0 + k / q + k * k;
    return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

double integratedLoudness(const std::vector<double>& s, size_t from, size_t to, double rate) {
    // Each channel gets its own copy of both stages because a Biquad keeps its history in x1..y2,
    // and a shared copy would mix the channels.
    Biquad shelf[2] = {kWeightingShelf(rate), kWeightingShelf(rate)};
    Biquad highPass[2] = {kWeightingHighPass(rate), kWeightingHighPass(rate)};
    // An empty or reversed range gives zero frames and no blocks, so both gated means return 0 and
    // lufs(0) yields -inf.
    const size_t frames = to > from ? to - from : 0;
    std::vector<double> squares(frames);  // K-weighted L^2 + R^2 per frame
    for (size_t i = 0; i < frames; ++i) {
        double sum = 0;
        for (int c = 0; c < 2; ++c) {
            const double y = highPass[c](shelf[c](s[2 * (from + i) + c]));
            sum += y * y;
        }
        squares[i] = sum;
    }
    // At 44,100 Hz a block is 17,640 frames and the hop is 4,410. A span shorter than one block
    // adds no power values.
    const size_t block = static_cast<size_t>(0.4 * rate), hop = block / 4;
    std::vector<double> power;  // mean square per 400 ms block, channels summed
    for (size_t start = 0; start + block <= frames; start += hop) {
        double sum = 0;
        for (size_t i = start; i < start + block; ++i) sum += squares[i];
        power.push_back(sum / static_cast<double>(block));
    }
    auto lufs = [](double p) { return -0.691 + 10.0 * std::log10(p); };
    auto gatedMean = [&](double gate) {
        double sum = 0;
        size_t n = 0;
        for (double p : power) {
            // The p > 0 test keeps log10 away from zero power.
            if (p > 0 && lufs(p) > gate) {
                sum += p;
                ++n;
            }
        }
        return n ? sum / static_cast<double>(n) : 0.0;
    };
    // When no block passes the absolute gate, this relative gate is -inf, so max falls back to -70
    // for the second pass.
    const double relativeGate = lufs(gatedMean(-70.0)) - 10.0;
    return lufs(gatedMean(std::max(-70.0, relativeGate)));
}

}  // namespace vantrel::song

/*
 * Reduces a stereo span to octave-band levels in two steps. welchPowerSpectrum sums Hann-windowed
 * FFT power over half-overlapping segments and both channels. octaveBandLevels then adds the
 * spectrum's bins into octave bands and gives each band in dB against the loudest. The in-place
 * FFT reuses one buffer for every segment of a spectrum call.
 */
#include "tools/song/OctaveBands.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <complex>

namespace vantrel::song {
namespace {


// In-place radix-2 FFT; data.size() is a power of two.
void fft(std::vector<std::complex<double>>& data) {
    const size_t n = data.size();
    // This is the bit-reversal permutation: j follows i with its bits reversed, carried from the
    // top bit down, and swapping only when i < j moves each pair once.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(data[i], data[j]);
    }
    // Butterflies run on spans of 2, 4, ..., n, and w steps through the length-th roots of unity
    // with a negative exponent, which makes this a forward transform.
    for (size_t length = 2; length <= n; length <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2.0 * std::numbers::pi / double(length));
        for (size_t start = 0; start < n; start += length) {
            std::complex<double> w = 1.0;
            for (size_t k = 0; k < length / 2; ++k) {
                const std::complex<double> a = data[start + k], b = w * data[start + k + length / 2];
                data[start + k] = a + b;
                data[start + k + length / 2] = a - b;
                w *= step;
            }
        }
    }
}

}  // namespace

double octaveBandCentre(int band) { return 1000.0 * std::pow(2.0, band - 5); }

std::vector<double> welchPowerSpectrum(const std::vector<double>& s, size_t from, size_t to, size_t segment) {
    // segment & (segment - 1) clears the lowest set bit, so it is zero only for powers of two.
    if (to <= from || to - from < segment || segment < 2 || (segment & (segment - 1)) != 0) return {};
    std::vector<double> window(segment), power(segment / 2 + 1, 0.0);
    for (size_t i = 0; i < segment; ++i) window[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(segment));
    std::vector<std::complex<double>> data(segment);
    // Power is summed over segments, not averaged; octaveBandLevels divides by the loudest band,
    // so the segment count cancels. With segment 16384 and 40,000 frames, starts are 0, 8192 and
    // 16384, and the frames past 32768 are unused.
    for (size_t start = from; start + segment <= to; start += segment / 2) {
        for (int c = 0; c < 2; ++c) {
            for (size_t i = 0; i < segment; ++i) data[i] = window[i] * s[2 * (start + i) + c];
            fft(data);
            // Only bins 0..segment/2 are kept, since real input mirrors the rest.
            for (size_t k = 0; k < power.size(); ++k) power[k] += std::norm(data[k]);
        }
    }
    return power;
}

std::array<double, OctaveBandCount> octaveBandLevels(const std::vector<double>& spectrum, double rate) {
    std::array<double, OctaveBandCount> power{};
    const size_t bins = spectrum.size();
    // segment / 2 + 1 bins span 0 to Nyquist, so the width is rate / segment: about 2.69 Hz at
    // 44,100 with 16384. Bin 0 (DC) is skipped below.
    const double binWidth = bins > 1 ? rate / (2.0 * double(bins - 1)) : 0;
    for (size_t k = 1; k < bins; ++k) {
        const double f = double(k) * binWidth;
        for (int b = 0; b < OctaveBandCount; ++b) {
            const double centre = octaveBandCentre(b);
            // The half-open test puts a bin that lies on a shared edge in the upper band only.
            if (f >= centre / std::sqrt(2.0) && f < centre * std::sqrt(2.0)) power[b] += spectrum[k];
        }
    }
    const double loudest = *std::max_element(power.begin(), power.end());
    std::array<double, OctaveBandCount> levels{};
    for (int b = 0; b < OctaveBandCount; ++b) levels[b] = 10.0 * std::log10(power[b] / loudest);
    return levels;
}

}  // namespace vantrel::song

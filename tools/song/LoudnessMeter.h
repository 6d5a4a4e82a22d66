#pragma once
// Integrated loudness after ITU-R BS.1770: K-weighting (a high shelf of about +4 dB above
// 1.5 kHz, then the RLB high-pass), 400 ms blocks with 75 % overlap, an absolute gate at
// -70 LUFS and a relative gate 10 LU below. Built from the published analogue filter
// design, so it runs at any sample rate, and kept apart from the synthesizer it measures.
#include <cstddef>
#include <vector>

#include "base/SongTempo.h"

namespace vantrel::song {

// A biquad in direct form I: b0 b1 b2 over a1 a2 (a0 = 1).
struct Biquad {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double operator()(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// The two K-weighting stages at `rate`; at 48 kHz they give the coefficients the
// recommendation tabulates.
Biquad kWeightingShelf(double rate);
Biquad kWeightingHighPass(double rate);

// Gated integrated loudness of interleaved stereo frames [from, to) at `rate`, in LUFS
// (-inf when every block falls under the gates).
double integratedLoudness(const std::vector<double>& stereo, size_t from, size_t to, double rate = SampleRate);

}  // namespace vantrel::song

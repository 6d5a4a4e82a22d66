#pragma once
#include <array>
#include <cstddef>
#include <vector>

#include "base/SongTempo.h"

namespace vantrel::song {

// The ten octave bands, centred on 1 kHz x 2^k (named 31.5 Hz ... 16 kHz); each spans
// centre / sqrt(2) to centre x sqrt(2), the top one up to the Nyquist frequency.
constexpr int OctaveBandCount = 10;
constexpr std::array<const char*, OctaveBandCount> OctaveBandNames = {"31.5", "63", "125", "250", "500",
                                                                      "1k",   "2k", "4k",  "8k",  "16k"};
double octaveBandCentre(int band);

// Welch's power spectrum of interleaved stereo frames [from, to): Hann-windowed segments of
// `segment` frames (a power of two) overlapping by half, both channels' power added, bin
// k at k x rate / segment, segment / 2 + 1 bins. Empty when fewer frames than a segment.
std::vector<double> welchPowerSpectrum(const std::vector<double>& stereo, size_t from, size_t to,
                                       size_t segment = 16384);

// Each octave band's power (the sum of its bins) in dB relative to the loudest band, so
// the loudest reads 0. -inf for a band without power.
std::array<double, OctaveBandCount> octaveBandLevels(const std::vector<double>& spectrum, double rate = SampleRate);

}  // namespace vantrel::song

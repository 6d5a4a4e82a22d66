#pragma once
#include <cstddef>
#include <vector>

namespace vantrel::song {

// The true peak of interleaved stereo frames [from, to): the largest magnitude of the
// signal reconstructed at four times the sample rate (the samples themselves and three
// points between each pair, interpolated by a Hann-windowed sinc of 24 taps), as the
// inter-sample peaks a converter produces. Linear, 1 = full scale.
double truePeak(const std::vector<double>& stereo, size_t from, size_t to);

}  // namespace vantrel::song

#pragma once
// RIFF WAVE files of interleaved stereo at 44,100 frames per second.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vantrel::song {

enum class WavSampleFormat { Float32, Pcm16 };

// The whole file for `frames` stereo frames of interleaved doubles. 32-bit float keeps
// the values as rendered (beyond +-1 too); 16-bit PCM clamps to +-1 and rounds.
std::vector<uint8_t> wavFileBytes(const double* interleaved, size_t frames, WavSampleFormat format);

struct SignalLevels {
    double peak = 0;     // largest absolute value
    double rms = 0;      // over both channels
    size_t clipped = 0;  // values beyond +-1
};
SignalLevels measureLevels(const double* interleaved, size_t values);

}  // namespace vantrel::song

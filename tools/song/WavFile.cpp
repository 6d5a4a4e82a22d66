/*
 * Builds a complete RIFF WAVE image in memory. It writes a fmt chunk for stereo 16-bit PCM or
 * 32-bit IEEE float, a fact chunk for float, then the little-endian samples, and patches in the
 * RIFF size once the length is known. measureLevels computes peak, RMS and clip count over raw
 * interleaved values.
 */
#include "tools/song/WavFile.h"

#include <cmath>
#include <cstring>

#include "base/SongTempo.h"

namespace vantrel::song {

namespace {

// Little-endian, low byte first, as RIFF requires.
void putU16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void putU32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void putId(std::vector<uint8_t>& b, const char* id) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(id[i]));
}

}  // namespace

std::vector<uint8_t> wavFileBytes(const double* interleaved, size_t frames, WavSampleFormat format) {
    const bool pcm = format == WavSampleFormat::Pcm16;
    const uint32_t bytesPerValue = pcm ? 2 : 4;
    // For example, 44,100 frames of PCM16 give 44,100 * 2 * 2 = 176,400 bytes.
    const uint32_t dataSize = static_cast<uint32_t>(frames * 2 * bytesPerValue);
    std::vector<uint8_t> b;
    b.reserve(dataSize + 64);
    putId(b, "RIFF");
    putU32(b, 0);  // patched below
    putId(b, "WAVE");
    putId(b, "fmt ");
    // The float fmt chunk is 18 bytes because it carries an extension-size field, written as 0
    // below.
    putU32(b, pcm ? 16 : 18);
    putU16(b, pcm ? 1 : 3);  // PCM, IEEE float
    putU16(b, 2);
    constexpr uint32_t FrameRate = static_cast<uint32_t>(SampleRate);
    putU32(b, FrameRate);
    putU32(b, FrameRate * 2 * bytesPerValue);
    putU16(b, 2 * bytesPerValue);
    putU16(b, 8 * bytesPerValue);
    if (!pcm) {
        putU16(b, 0);  // no extension
        putId(b, "fact");  // non-PCM files state their frame count
        putU32(b, 4);
        putU32(b, static_cast<uint32_t>(frames));
    }
    putId(b, "data");
    putU32(b, dataSize);
    for (size_t i = 0; i < frames * 2; ++i) {
        const double v = interleaved[i];
        if (pcm) {
            // Values are clamped before scaling, so 1.5 writes 32767 and -1 writes -32767.
            const double c = v > 1.0 ? 1.0 : (v < -1.0 ? -1.0 : v);
            putU16(b, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0))));
        } else {
            const float f = static_cast<float>(v);
            uint32_t bits = 0;
            // memcpy reinterprets the float's bits, and putU32 writes them little-endian.
            std::memcpy(&bits, &f, 4);
            putU32(b, bits);
        }
    }
    // The RIFF size counts everything after its own 8-byte header.
    const uint32_t riffSize = static_cast<uint32_t>(b.size() - 8);
    for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<uint8_t>(riffSize >> (8 * i));
    return b;
}

SignalLevels measureLevels(const double* interleaved, size_t values) {
    SignalLevels levels;
    double sum = 0;
    for (size_t i = 0; i < values; ++i) {
        const double a = std::fabs(interleaved[i]);
        if (a > levels.peak) levels.peak = a;
        if (a > 1.0) ++levels.clipped;
        sum += interleaved[i] * interleaved[i];
    }
    // Empty input gives an RMS of 0 instead of dividing by zero.
    levels.rms = values ? std::sqrt(sum / static_cast<double>(values)) : 0.0;
    return levels;
}

}  // namespace vantrel::song

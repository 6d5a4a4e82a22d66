/*
 * Renders the first two seconds of the golden song source through compileSong, viewSong, the
 * synthesizer and renderOffline, and compares every interleaved sample with a committed 32-bit
 * float WAV within an absolute tolerance. When goldens are being updated, the test writes the
 * fresh render to that WAV and fails on purpose, so the new file is listened to before it is
 * committed. A small RIFF chunk walker reads the committed file back and accepts only stereo
 * 32-bit float at 44,100 Hz.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "audio/Synthesizer.h"
#include "tests/support/Golden.h"
#include "tools/song/OfflineRender.h"
#include "tools/song/SongCompiler.h"
#include "tools/song/WavFile.h"

namespace vantrel::song {
namespace {

// 88,200 frames at 44,100 Hz is two seconds; the render holds twice as many values, left and right
// interleaved.
constexpr uint32_t GoldenFrames = 88'200;  // 2 s
constexpr double Tolerance = 1e-6;
const std::string GoldenSource = VANTREL_GOLDEN_DIR "/GoldenSong.song";
const std::string GoldenWav = VANTREL_GOLDEN_DIR "/GoldenSong-2s.wav";

uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The interleaved samples of a 32-bit float stereo 44,100 Hz WAV file; false otherwise.
bool readFloatWav(const std::vector<uint8_t>& file, std::vector<float>& samples) {
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0)
        return false;
    bool formatSeen = false;
    // Each chunk is an 8-byte header, a tag and then a little-endian size, followed by its body;
    // the walk stops once no full header fits in the file.
    for (size_t at = 12; at + 8 <= file.size();) {
        const uint8_t* chunk = file.data() + at;
        const uint32_t size = le32(chunk + 4);
        // A stated size that runs past the end of the file rejects the whole file rather than
        // reading out of range.
        if (at + 8 + size > file.size()) return false;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            // format 3 (IEEE float) or 0xFFFE (extensible), 2 channels, 44,100 Hz, 32 bits
            const uint16_t format = le16(chunk + 8);
            // Fields from the chunk start: format tag at 8, channels at 10, sample rate at 12,
            // bits per sample at 22. A later fmt chunk overrides an earlier one, so the last one
            // before data decides.
            formatSeen = (format == 3 || format == 0xFFFE) && le16(chunk + 10) == 2 && le32(chunk + 12) == 44'100 &&
                         le16(chunk + 22) == 32;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!formatSeen) return false;
            // A data size that is not a multiple of four drops its last bytes.
            samples.resize(size / 4);
            std::memcpy(samples.data(), chunk + 8, samples.size() * 4);
            return true;
        }
        // Odd-sized chunks carry one pad byte, so a 9-byte chunk advances 8 + 9 + 1 = 18 bytes.
        at += 8 + size + (size & 1);
    }
    return false;
}

std::string readText(const std::string& path) {
    const std::vector<uint8_t> bytes = test::readGoldenFile(path);
    return std::string(bytes.begin(), bytes.end());
}

TEST(GoldenSong, FirstTwoSecondsMatchTheCommittedRender) {
    const CompiledSong compiled = compileSong(readText(GoldenSource));
    ASSERT_TRUE(compiled.ok()) << GoldenSource;
    SongView view;
    viewSong(compiled.patchBank, compiled.tracks, view);
    Synthesizer synthesizer(view.song, nullptr);
    std::vector<double> samples;
    ASSERT_TRUE(renderOffline(synthesizer, GoldenFrames, samples)) << synthesizer.patchBankError();
    ASSERT_EQ(samples.size(), GoldenFrames * 2u);

    // Rewriting the file and then failing keeps an update run from passing by comparing the new
    // file with itself.
    if (test::updatingGoldens()) {
        const auto wav = wavFileBytes(samples.data(), GoldenFrames, WavSampleFormat::Float32);
        ASSERT_TRUE(test::writeGoldenFile(GoldenWav, wav));
        FAIL() << "VANTREL_UPDATE_GOLDENS=1: rewrote " << GoldenWav << "; listen to it and commit it";
    }

    std::vector<float> golden;
    ASSERT_TRUE(readFloatWav(test::readGoldenFile(GoldenWav), golden))
        << GoldenWav << " is missing or not a float stereo WAV (VANTREL_UPDATE_GOLDENS=1 writes it)";
    ASSERT_EQ(golden.size(), samples.size()) << "the golden holds another length";
    // A silent golden would let a silent render pass, so the golden must reach above 0.01.
    double peak = 0;
    for (float v : golden) peak = std::max(peak, std::fabs(double(v)));
    EXPECT_GT(peak, 0.01) << "the golden render is not silence";
    // FAIL returns at the first sample outside the tolerance. The frame is i / 2 and an even i is
    // the left channel, so i = 7 is frame 3, right.
    for (size_t i = 0; i < samples.size(); ++i) {
        if (std::fabs(samples[i] - double(golden[i])) > Tolerance) {
            FAIL() << "first differing frame " << i / 2 << " (" << (i % 2 == 0 ? "left" : "right")
                   << "): rendered " << samples[i] << ", golden " << golden[i] << ", tolerance " << Tolerance;
        }
    }
}

}  // namespace
}  // namespace vantrel::song

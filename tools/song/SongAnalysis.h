#pragma once
#include <array>
#include <string>
#include <vector>

#include "tools/capture/PngFile.h"
#include "tools/song/OctaveBands.h"

namespace vantrel::song {

// The song's sections in beats, as the production's timeline cuts them.
struct SongSection {
    const char* name;
    double from, to;
};
constexpr std::array<SongSection, 6> SongSections = {{{"intro", 0, 32},
                                                      {"build", 32, 64},
                                                      {"theme A", 64, 128},
                                                      {"break", 128, 160},
                                                      {"theme B", 160, 224},
                                                      {"outro", 224, 273}}};

struct SectionAnalysis {
    SongSection section;
    double loudness = 0;  // integrated, LUFS
    double truePeak = 0;  // dBTP
    std::array<double, OctaveBandCount> bands{};  // dB under the section's loudest band
};

// Loudness, true peak and octave bands of each section of an interleaved stereo song at
// 44.1 kHz; the whole song as a last row named "song" (0 to the end of the last section).
std::vector<SectionAnalysis> analyzeSections(const std::vector<double>& stereo);

// The table as text: one row per section, bands in dB.
std::string formatAnalysis(const std::vector<SectionAnalysis>& sections);

// A plot of the band levels: one line per section over the ten octaves, 0 to -40 dB.
capture::RgbImage plotAnalysis(const std::vector<SectionAnalysis>& sections);

}  // namespace vantrel::song

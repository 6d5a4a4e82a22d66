/*
 * Measures a stereo render section by section: integrated loudness, true peak in dB and octave
 * band levels. The results come out as a text table or as a line plot of the band levels.
 * analyzeSections yields one entry per SongSections entry, then a "song" entry that spans from
 * beat 0 to the last section's end. The table and the plot read the entries in that order, and the
 * plot gives each one a colour and a legend row.
 */
#include "tools/song/SongAnalysis.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "base/PlayClock.h"
#include "tools/capture/BitmapFont.h"
#include "tools/song/LoudnessMeter.h"
#include "tools/song/TruePeak.h"

namespace vantrel::song {
namespace {

size_t frameOfBeat(double beat) { return static_cast<size_t>(std::llround(beat * SamplesPerBeat)); }

SectionAnalysis analyze(const std::vector<double>& s, const SongSection& section) {
    // The samples are read as two interleaved values per frame.
    const size_t frames = s.size() / 2;
    // Both ends are clamped to the render, so a section past its end is measured over a shorter or
    // empty range.
    const size_t from = std::min(frames, frameOfBeat(section.from)), to = std::min(frames, frameOfBeat(section.to));
    // A true peak of zero gives minus infinity dB.
    SectionAnalysis a{section, integratedLoudness(s, from, to), 20.0 * std::log10(truePeak(s, from, to)), {}};
    a.bands = octaveBandLevels(welchPowerSpectrum(s, from, to));
    return a;
}

// Plot geometry, pixels.
constexpr int32_t PlotWidth = 960, PlotHeight = 520;
// The right margin is wide to hold the legend, and the bottom margin holds the band names and
// caption.
constexpr int32_t Left = 70, Right = 200, Top = 30, Bottom = 60;
// Band levels below -40 dB are drawn on the bottom edge.
constexpr double Floor = -40.0;  // dB at the bottom of the plot

// Sections after the seventh all reuse the last colour.
const uint8_t LineColours[7][3] = {{120, 140, 255}, {90, 220, 120}, {255, 200, 60}, {200, 120, 255},
                                   {255, 110, 90},  {80, 220, 230}, {235, 235, 235}};

// Pixels outside the image are dropped, so lines near the edges need no clipping.
void plotPixel(capture::RgbImage& image, int32_t x, int32_t y, const uint8_t rgb[3]) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
    uint8_t* p = image.at(x, y);
    p[0] = rgb[0];
    p[1] = rgb[1];
    p[2] = rgb[2];
}

// A line two pixels thick.
void plotLine(capture::RgbImage& image, double x0, double y0, double x1, double y1, const uint8_t rgb[3]) {
    // The step count follows the longer axis, so consecutive points are at most one pixel apart.
    const int steps = static_cast<int>(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))) + 1;
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        const int32_t x = static_cast<int32_t>(std::lround(x0 + t * (x1 - x0)));
        const int32_t y = static_cast<int32_t>(std::lround(y0 + t * (y1 - y0)));
        for (int32_t dy = 0; dy < 2; ++dy)
            for (int32_t dx = 0; dx < 2; ++dx) plotPixel(image, x + dx, y + dy, rgb);
    }
}

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

std::vector<SectionAnalysis> analyzeSections(const std::vector<double>& s) {
    std::vector<SectionAnalysis> out;
    for (const SongSection& section : SongSections) out.push_back(analyze(s, section));
    out.push_back(analyze(s, {"song", 0, SongSections.back().to}));
    return out;
}

std::string formatAnalysis(const std::vector<SectionAnalysis>& sections) {
    std::string out = "# octave bands in dB under each section's loudest band (Welch, Hann, 16384 frames)\n";
    char cell[64];
    std::snprintf(cell, sizeof cell, "%-8s %-9s %6s %6s", "section", "beats", "LUFS", "dBTP");
    out += cell;
    for (const char* name : OctaveBandNames) {
        std::snprintf(cell, sizeof cell, " %6s", name);
        out += cell;
    }
    out += "\n";
    for (const SectionAnalysis& a : sections) {
        char beats[40];
        std::snprintf(beats, sizeof beats, "%g-%g", a.section.from, a.section.to);
        std::snprintf(cell, sizeof cell, "%-8s %-9s %6.1f %6.1f", a.section.name, beats, a.loudness, a.truePeak);
        out += cell;
        for (double level : a.bands) {
            std::snprintf(cell, sizeof cell, " %6.1f", level);
            out += cell;
        }
        out += "\n";
    }
    return out;
}

capture::RgbImage plotAnalysis(const std::vector<SectionAnalysis>& sections) {
    // Every channel of every pixel starts at 24, a dark grey background.
    capture::RgbImage image{PlotWidth, PlotHeight, std::vector<uint8_t>(size_t(PlotWidth) * PlotHeight * 3, 24)};
    const double plotW = PlotWidth - Left - Right, plotH = PlotHeight - Top - Bottom;
    // Bands are spread evenly, with the first at Left and the last at the plot's right edge.
    auto xOf = [&](int band) { return Left + plotW * band / (OctaveBandCount - 1); };
    // 0 dB maps to Top and -40 dB to Top + plotH. With plotH = 430, -20 dB lands at y = 245.
    auto yOf = [&](double db) { return Top + plotH * std::clamp(db, Floor, 0.0) / Floor; };
    const uint8_t grid[3] = {60, 60, 60}, label[3] = {200, 200, 200};
    // Nine grid lines, one every 5 dB from 0 down to -40, each labelled at text scale 2.
    for (int db = 0; db >= int(Floor); db -= 5) {
        plotLine(image, Left, yOf(db), PlotWidth - Right, yOf(db), grid);
        const std::string text = std::to_string(db);
        // Labels end 10 pixels left of the plot and are raised 7 pixels to sit on their line.
        capture::drawText(image, Left - 10 - capture::textWidth(text, 2), int32_t(yOf(db)) - 7, text, 2, label);
    }
    for (int b = 0; b < OctaveBandCount; ++b) {
        plotLine(image, xOf(b), Top, xOf(b), PlotHeight - Bottom, grid);
        const std::string text = upper(OctaveBandNames[size_t(b)]);
        capture::drawText(image, int32_t(xOf(b)) - capture::textWidth(text, 2) / 2, PlotHeight - Bottom + 12, text, 2,
                          label);
    }
    capture::drawText(image, Left, PlotHeight - 22, "OCTAVE BAND HZ   DB UNDER THE LOUDEST BAND", 2, label);
    for (size_t s = 0; s < sections.size(); ++s) {
        const uint8_t* colour = LineColours[std::min<size_t>(s, 6)];
        const auto& bands = sections[s].bands;
        for (int b = 0; b + 1 < OctaveBandCount; ++b) plotLine(image, xOf(b), yOf(bands[b]), xOf(b + 1), yOf(bands[b + 1]), colour);
        // Legend rows are stacked 24 pixels apart, each with a short line sample in the section's
        // colour.
        const int32_t y = Top + 10 + int32_t(s) * 24;
        plotLine(image, PlotWidth - Right + 16, y + 6, PlotWidth - Right + 40, y + 6, colour);
        capture::drawText(image, PlotWidth - Right + 48, y, upper(sections[s].section.name), 2, colour);
    }
    return image;
}

}  // namespace vantrel::song

/*
 * Lays out and fills a contact sheet, and picks which frames go on it and how they are labelled.
 * The constructor chooses the grid and paints the whole image in the background colour. place then
 * copies each frame into the tile that tileX and tileY locate and draws its label band beneath.
 */
#include "tools/capture/ContactSheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "tools/capture/BitmapFont.h"

namespace vantrel::capture {
namespace {

constexpr uint8_t Background[3] = {24, 24, 24};
constexpr uint8_t LabelColour[3] = {220, 220, 220};

}  // namespace

ContactSheet::ContactSheet(int32_t tileWidth, int32_t tileHeight, int32_t count)
    : tileWidth_(tileWidth), tileHeight_(tileHeight), count_(std::max(count, 1)) {
    // Labels readable at every tile size: 2 at 480 pixels wide, up to 4.
    scale_ = std::clamp(tileWidth / 240, 1, 4);
    labelHeight_ = GlyphHeight * scale_ + 2 * 3 * scale_;
    double best = 1e30;
    // Tries each column count from 1 to count and keeps the one whose sheet ratio is closest to
    // 16:9 on a log scale, so twice too wide and twice too tall count alike; on a tie, the fewer
    // columns win.
    for (int32_t c = 1; c <= count_; ++c) {
        const int32_t r = (count_ + c - 1) / c;
        const double aspect = double(c * tileWidth_ + (c + 1) * Gap) / double(r * (tileHeight_ + labelHeight_) + (r + 1) * Gap);
        const double distance = std::fabs(std::log(aspect / (16.0 / 9.0)));
        if (distance < best - 1e-9) {
            best = distance;
            columns_ = c;
            rows_ = r;
        }
    }
    image_.width = columns_ * tileWidth_ + (columns_ + 1) * Gap;
    image_.height = rows_ * (tileHeight_ + labelHeight_) + (rows_ + 1) * Gap;
    image_.pixels.resize(size_t(image_.width) * image_.height * 3);
    for (size_t i = 0; i < image_.pixels.size(); i += 3) std::memcpy(&image_.pixels[i], Background, 3);
}

int32_t ContactSheet::tileX(int32_t index) const { return Gap + (index % columns_) * (tileWidth_ + Gap); }

int32_t ContactSheet::tileY(int32_t index) const {
    return Gap + (index / columns_) * (tileHeight_ + labelHeight_ + Gap);
}

void ContactSheet::place(int32_t index, const RgbImage& frame, const std::string& label) {
    const int32_t x = tileX(index), y = tileY(index);
    // Only the top-left tileWidth x tileHeight area of `frame` is read, so the frame must be at
    // least that large.
    for (int32_t row = 0; row < tileHeight_; ++row) {
        std::memcpy(image_.at(x, y + row), frame.at(0, row), size_t(tileWidth_) * 3);
    }
    // Centred in the band; a label wider than the tile is cut at the tile's edges.
    RgbImage band;
    band.width = tileWidth_;
    band.height = labelHeight_;
    band.pixels.resize(size_t(tileWidth_) * labelHeight_ * 3);
    for (size_t i = 0; i < band.pixels.size(); i += 3) std::memcpy(&band.pixels[i], Background, 3);
    drawText(band, (tileWidth_ - textWidth(label, scale_)) / 2, 3 * scale_, label, scale_, LabelColour);
    for (int32_t row = 0; row < labelHeight_; ++row) {
        std::memcpy(image_.at(x, y + tileHeight_ + row), band.at(0, row), size_t(tileWidth_) * 3);
    }
}

std::vector<int64_t> contactSheetFrames(int64_t first, int64_t end, int32_t count) {
    std::vector<int64_t> frames;
    const int64_t length = end - first;
    for (int64_t i = 0; i < count; ++i) {
        // The middle of part i, rounded down: frames 0 to 100 in 4 parts give 12, 37, 62 and 87.
        const int64_t frame = first + (2 * i + 1) * length / (2 * int64_t(count));
        // A short range yields repeats, which are dropped: frames 0 to 2 in 4 parts give 0, 0, 1,
        // 1 and keep only 0 and 1.
        if (frame < end && (frames.empty() || frame > frames.back())) frames.push_back(frame);
    }
    return frames;
}

std::string contactSheetLabel(double beat, double seconds) {
    // Rounding to hundredths first keeps the minutes, seconds and hundredths consistent: 66.78
    // seconds becomes 6678, printed as 1:06.78.
    const long hundredths = std::lround(seconds * 100);
    char text[64];
    std::snprintf(text, sizeof text, "BEAT %.2f  %ld:%02ld.%02ld", beat, hundredths / 6000, (hundredths / 100) % 60,
                  hundredths % 100);
    return text;
}

}  // namespace vantrel::capture

#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/capture/PngFile.h"

namespace vantrel::capture {

// One picture of several frames in a grid, each with a label band under it.
class ContactSheet {
public:
    static constexpr int32_t Gap = 8;  // pixels around and between tiles

    // A sheet for `count` frames of tileWidth x tileHeight, with as many columns as make
    // it closest to 16:9.
    ContactSheet(int32_t tileWidth, int32_t tileHeight, int32_t count);

    // Copies `frame` (tileWidth x tileHeight) into tile `index` and writes `label` under it.
    void place(int32_t index, const RgbImage& frame, const std::string& label);

    const RgbImage& image() const { return image_; }
    int32_t columns() const { return columns_; }
    int32_t rows() const { return rows_; }
    // Top-left pixel of tile `index`.
    int32_t tileX(int32_t index) const;
    int32_t tileY(int32_t index) const;

private:
    int32_t tileWidth_, tileHeight_, count_;
    int32_t scale_;        // font pixels per bitmap pixel
    int32_t labelHeight_;  // band under each tile
    int32_t columns_ = 1, rows_ = 1;
    RgbImage image_;
};

// The wanted frames of a contact sheet: the middles of `count` equal parts of the
// frames [first, end), in order (fewer when the range has fewer frames).
std::vector<int64_t> contactSheetFrames(int64_t first, int64_t end, int32_t count);

// "BEAT 130.25  1:06.78": a frame's beat and its time in the video.
std::string contactSheetLabel(double beat, double seconds);

}  // namespace vantrel::capture

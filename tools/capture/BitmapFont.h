#pragma once
#include <cstdint>
#include <string>

#include "tools/capture/PngFile.h"

namespace vantrel::capture {

// A 5 x 7 pixel font for the contact sheet's labels: digits, '.', ':', '-', ' ' and the
// capital letters A-Z. Other characters draw as blanks.
constexpr int32_t GlyphWidth = 5;
constexpr int32_t GlyphHeight = 7;
constexpr int32_t GlyphAdvance = 6;  // one blank column between glyphs

// Width in pixels of `text` drawn at `scale` (each font pixel a scale x scale square).
int32_t textWidth(const std::string& text, int32_t scale);

// Draws `text` with its top-left corner at (x, y); pixels outside the image are skipped.
void drawText(RgbImage& image, int32_t x, int32_t y, const std::string& text, int32_t scale, const uint8_t rgb[3]);

}  // namespace vantrel::capture

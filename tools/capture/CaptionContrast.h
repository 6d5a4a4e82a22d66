#pragma once
#include <cstdint>

#include "tools/capture/PngFile.h"

namespace vantrel::capture {

// Relative luminance of an 8-bit sRGB colour: each channel decoded from the sRGB curve,
// then weighted 0.2126 R + 0.7152 G + 0.0722 B (0 black, 1 white).
double relativeLuminance(uint8_t red, uint8_t green, uint8_t blue);

// The contrast ratio of two relative luminances, lighter over darker:
// (L1 + 0.05) / (L2 + 0.05), from 1 (none) to 21 (black on white).
double contrastRatio(double luminanceA, double luminanceB);

// How one caption stands against the picture behind it, measured from two renders of
// the same frame, one with and one without the captions.
struct CaptionContrast {
    int64_t letterPixels = 0;  // 0: the caption left no mark
    // The box around the letter pixels, widened by a margin (pixels, rows top-down).
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    double letterLuminance = 0;      // median over the letter pixels, with captions
    double backgroundLuminance = 0;  // median over the box, without captions
    double brightBackground = 0;     // 90th percentile over the box, without captions
    double ratio = 1;                // letters against the median background
    double worstRatio = 1;           // letters against the bright background
};

// Letter pixels are those whose luminance differs between the two renders by at least
// half of the largest difference (the 99.9th percentile of the changed pixels, so a few
// stray pixels do not set the scale): the letters' cores, not the faint halo that bloom
// and outlines spread around them. The background is the picture without captions inside
// the letters' box widened on every side by a quarter of the box's height (the picture
// the letters stand on and the reader sees around them). Both pictures have one size.
CaptionContrast measureCaptionContrast(const RgbImage& withCaptions, const RgbImage& withoutCaptions);

}  // namespace vantrel::capture

/*
 * Measures how far a caption stands out from the picture by comparing two renders of one frame,
 * one with captions and one without, pixel by pixel in relative luminance. decodeSrgb and
 * relativeLuminance turn each 8-bit pixel into linear luminance. measureCaptionContrast first
 * collects every pixel's change and derives a letter threshold from the changes. It then gathers
 * the letter pixels and their box, widens the box, and takes medians and a high percentile inside
 * it. percentile reorders the vector it is handed, so each vector is read through it and nothing
 * else afterwards.
 */
#include "tools/capture/CaptionContrast.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vantrel::capture {
namespace {

// Below the 0.04045 knee the sRGB curve is linear; above it, it is a 2.4 power. For example, 128
// gives c ≈ 0.502 and a linear value ≈ 0.216.
double decodeSrgb(uint8_t value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminanceAt(const RgbImage& image, int32_t x, int32_t y) {
    const uint8_t* p = image.at(x, y);
    return relativeLuminance(p[0], p[1], p[2]);
}

// The value below which `fraction` of the values lie (nearest rank); 0 for none.
double percentile(std::vector<double>& values, double fraction) {
    if (values.empty()) return 0;
    // Nearest rank is the fraction of the last index, rounded by adding 0.5 and truncating, then
    // clamped to the last index. For example, 11 values at 0.5 give rank 5, and 1000 values at
    // 0.999 give 998.5, truncated to 998.
    const size_t rank = std::min(values.size() - 1, static_cast<size_t>(fraction * double(values.size() - 1) + 0.5));
    // Only the rank-th smallest value is put in its sorted place, and the caller's vector is left
    // reordered.
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(rank), values.end());
    return values[rank];
}

}  // namespace

double relativeLuminance(uint8_t red, uint8_t green, uint8_t blue) {
    return 0.2126 * decodeSrgb(red) + 0.7152 * decodeSrgb(green) + 0.0722 * decodeSrgb(blue);
}

double contrastRatio(double luminanceA, double luminanceB) {
    const double lighter = std::max(luminanceA, luminanceB), darker = std::min(luminanceA, luminanceB);
    return (lighter + 0.05) / (darker + 0.05);
}

CaptionContrast measureCaptionContrast(const RgbImage& withCaptions, const RgbImage& withoutCaptions) {
    CaptionContrast result;
    const int32_t width = withCaptions.width, height = withCaptions.height;
    // Different sizes or an empty picture return the defaults: no letter pixels and both ratios 1.
    if (width != withoutCaptions.width || height != withoutCaptions.height || width <= 0 || height <= 0) return result;

    std::vector<double> difference(size_t(width) * height);
    std::vector<double> changed;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const double d = std::fabs(luminanceAt(withCaptions, x, y) - luminanceAt(withoutCaptions, x, y));
            difference[size_t(y) * width + x] = d;
            // Only changed pixels feed the threshold, so the large unchanged part of the picture
            // cannot drag the percentile to zero.
            if (d > 0) changed.push_back(d);
        }
    }
    if (changed.empty()) return result;
    // If the 99.9th percentile of the changes is 0.8, pixels changing by 0.4 or more count as
    // letters. The threshold is half of a value some changed pixel has, so at least that pixel
    // passes and the box below is never left inverted.
    const double threshold = 0.5 * percentile(changed, 0.999);

    std::vector<double> letters;
    int32_t left = width, right = -1, top = height, bottom = -1;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            if (difference[size_t(y) * width + x] < threshold) continue;
            letters.push_back(luminanceAt(withCaptions, x, y));
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // Integer quarter of the box height. For example, letters on rows 100 to 139 (40 rows) widen
    // the box by 10 pixels on each side before it is clamped to the image.
    const int32_t margin = (bottom - top + 1) / 4;
    result.left = std::max(0, left - margin);
    result.right = std::min(width - 1, right + margin);
    result.top = std::max(0, top - margin);
    result.bottom = std::min(height - 1, bottom + margin);

    std::vector<double> background;
    // The box includes the letter positions themselves, read from the render without captions.
    for (int32_t y = result.top; y <= result.bottom; ++y) {
        for (int32_t x = result.left; x <= result.right; ++x) background.push_back(luminanceAt(withoutCaptions, x, y));
    }
    result.letterPixels = static_cast<int64_t>(letters.size());
    result.letterLuminance = percentile(letters, 0.5);
    result.backgroundLuminance = percentile(background, 0.5);
    // The 90th percentile stands for the brighter patches of the background around the letters.
    result.brightBackground = percentile(background, 0.9);
    result.ratio = contrastRatio(result.letterLuminance, result.backgroundLuminance);
    result.worstRatio = contrastRatio(result.letterLuminance, result.brightBackground);
    return result;
}

}  // namespace vantrel::capture

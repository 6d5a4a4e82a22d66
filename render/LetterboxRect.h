#pragma once
#include <cstdint>

namespace vantrel {

// Where a picture of one size is shown in a target of another: the largest rectangle of
// the picture's shape, centred, with bars on the two sides it does not fill.
struct LetterboxRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// Sizes are positive; the scaled side is rounded to the nearest pixel and the bars share
// what is left, the odd pixel going to the top or right bar.
LetterboxRect letterboxRect(int32_t pictureWidth, int32_t pictureHeight, int32_t targetWidth, int32_t targetHeight);

}  // namespace vantrel

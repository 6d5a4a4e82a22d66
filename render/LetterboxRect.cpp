#include "render/LetterboxRect.h"

namespace vantrel {

namespace {

// a * b / c rounded to nearest, without overflow for window sizes.
int32_t scaledRounded(int32_t a, int32_t b, int32_t c) {
    return static_cast<int32_t>((2 * static_cast<int64_t>(a) * b + c) / (2 * static_cast<int64_t>(c)));
}

}  // namespace

LetterboxRect letterboxRect(int32_t pictureWidth, int32_t pictureHeight, int32_t targetWidth, int32_t targetHeight) {
    LetterboxRect rect;
    // Compared as cross products: is the target relatively taller than the picture?
    if (static_cast<int64_t>(targetWidth) * pictureHeight <= static_cast<int64_t>(targetHeight) * pictureWidth) {
        rect.width = targetWidth;
        rect.height = scaledRounded(targetWidth, pictureHeight, pictureWidth);
    } else {
        rect.height = targetHeight;
        rect.width = scaledRounded(targetHeight, pictureWidth, pictureHeight);
    }
    rect.x = (targetWidth - rect.width) / 2;
    rect.y = (targetHeight - rect.height) / 2;
    return rect;
}

}  // namespace vantrel

#pragma once
#include <cstdint>

namespace vantrel {

// Size of the rendered picture and of the window it is letterboxed into; data of each
// graph. The production draws 1920 x 810 in a 1920 x 1080 window; tests and tools
// choose smaller pictures.
struct PictureSize {
    int32_t renderWidth = 1920;
    int32_t renderHeight = 810;
    int32_t windowHeight = 1080;
    // The framebuffer that stands for the window: 0 draws into the window itself; the
    // shell names an offscreen one of the window's size when the real window has another
    // size, and shows it letterboxed.
    uint32_t windowFramebuffer = 0;

    // Bottom edge of the picture in the window: 135 of (0, 135, 1920, 810).
    int32_t letterboxY() const { return (windowHeight - renderHeight) / 2; }
};

// The window height that gives a picture bars of a sixth of its height above and below,
// as the production has: 135 + 810 + 135 = 1080.
constexpr int32_t windowHeightWithBars(int32_t renderHeight) { return renderHeight + 2 * ((renderHeight + 3) / 6); }

// 1920 x 810 letterboxed in a 1920 x 1080 window and display mode.
constexpr PictureSize ProductionPictureSize{1920, 810, 1080};

}  // namespace vantrel

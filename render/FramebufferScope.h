#pragma once
#include <cstdint>

#include "graph/PictureSize.h"

namespace vantrel {

// Draws into a framebuffer known only by name, the letterboxed window (0) included: 0
// binds `picture.windowFramebuffer`, which is the window itself unless the shell says otherwise.
// `enter` saves the draw binding and viewport and binds the framebuffer, reporting its
// picture size (`picture` for the window); it declines -1. `leave` restores what `enter` saved.
struct FramebufferScope {
    int32_t savedFramebuffer = 0;
    int32_t savedViewport[4] = {0, 0, 0, 0};  // x, y, width, height

    bool enter(int32_t framebuffer, const PictureSize& picture, int32_t& width, int32_t& height);
    void leave();
};

}  // namespace vantrel

/*
 * Holds the picture and window sizes as globals, starting at the production's values until
 * setPictureSize overwrites them.
 */
#include "shell/PictureSize.h"

namespace vantrel {

int32_t RenderWidth = 1920;
int32_t RenderHeight = 810;
int32_t WindowHeight = 1080;

void setPictureSize(int32_t renderWidth, int32_t renderHeight, int32_t windowHeight) {
    RenderWidth = renderWidth;
    RenderHeight = renderHeight;
    WindowHeight = windowHeight;
}

}  // namespace vantrel

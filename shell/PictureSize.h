#pragma once
#include <cstdint>

namespace vantrel {

// Size of the rendered picture and of the window it is letterboxed into. Set once at
// start-up, before anything reads them: 1920 x 810 in 1920 x 1080 in the production;
// tests and tools choose smaller pictures.
extern int32_t RenderWidth;
extern int32_t RenderHeight;
extern int32_t WindowHeight;

void setPictureSize(int32_t renderWidth, int32_t renderHeight, int32_t windowHeight);

}  // namespace vantrel

#pragma once
#include <cstdint>
#include <vector>

#include "platform/headless/HeadlessPlatform.h"

namespace vantrel::test {

// Makes the process's headless OpenGL context current with a framebuffer 0 of
// width x height and fills `gl`. The context lives until the process ends; a later call
// with another size swaps the framebuffer. False (with the reason printed) on failure.
bool useHeadlessGl(int32_t width, int32_t height);

// The platform behind that context.
HeadlessPlatform& headlessPlatform();

// RGBA8 pixels of the bound read framebuffer, bottom row first.
std::vector<uint8_t> readPixels(int32_t x, int32_t y, int32_t width, int32_t height);

}  // namespace vantrel::test

#pragma once
#include <cstdint>

namespace vantrel {

// The OpenGL the production needs: 4.3 with the compatibility profile's fixed-function
// drawing (loading bar, captions) beside GLSL 4.30.
constexpr int32_t NeededGlMajor = 4;
constexpr int32_t NeededGlMinor = 3;
constexpr const char* GlTooOldCaption = "OpenGL 4.3 unavailable.";

// True when a GL_VERSION string ("4.5 (Compatibility Profile) Mesa 24.0.5", "4.6.0 NVIDIA
// 550.54") names 4.3 or newer and is not an OpenGL ES version. A null or unreadable
// string (no current context) is too old.
bool glVersionSuffices(const char* version);

// The message for a driver whose context is too old or missing: what is needed and the
// version and renderer found (either may be null: "none").
void describeGlTooOld(const char* version, const char* renderer, char* text, int32_t size);

}  // namespace vantrel

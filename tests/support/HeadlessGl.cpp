/*
 * Sets up the test process's one headless OpenGL context: a platform object kept for the whole
 * process, a function table resolved once through its EGL procAddress, and an RGBA readback of the
 * current framebuffer.
 */
#include "tests/support/HeadlessGl.h"

#include <cstdio>

namespace vantrel::test {

HeadlessPlatform& headlessPlatform() {
    // Lives until the process ends, like the production's context.
    static HeadlessPlatform* platform = new HeadlessPlatform;
    return *platform;
}

bool useHeadlessGl(int32_t width, int32_t height) {
    HeadlessPlatform& platform = headlessPlatform();
    if (!platform.openWindow(width, height)) {
        std::fprintf(stderr, "headless OpenGL unavailable: %s\n", platform.lastError().c_str());
        return false;
    }
    // The table is filled only on the first successful resolve. A failed resolve leaves it
    // unmarked, so the next call tries again, and later calls with other sizes only reopen the
    // window and reset the viewport.
    static bool resolved = false;
    if (!resolved) {
        const char* missing = resolveGlFunctionTable(gl, GlWindowSystem::Egl,
                                                     [&](const char* name) { return platform.procAddress(name); });
        if (missing != nullptr) {
            std::fprintf(stderr, "%s: %s\n", missing, GlMissingFunctionMessage);
            return false;
        }
        resolved = true;
    }
    glViewport(0, 0, width, height);
    return true;
}

std::vector<uint8_t> readPixels(int32_t x, int32_t y, int32_t width, int32_t height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    // Alignment 1 packs rows with no padding, so the buffer of width*height*4 bytes matches
    // exactly what glReadPixels writes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

}  // namespace vantrel::test

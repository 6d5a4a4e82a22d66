#pragma once
// What the caption tests share: the font built once on the headless context, a small
// float picture to draw into, and the extent of what was drawn.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "graph/DemoGraph.h"
#include "render/CaptionFont.h"
#include "shell/Gl.h"
#include "shell/GlFunctionTable.h"
#include "tests/support/HeadlessGl.h"

namespace vantrel::test {

// Builds the caption font once per process, as the loader does at start-up.
inline bool captionFontReady() {
    static bool built = [] {
        if (!useHeadlessGl(64, 64)) return false;
        DemoGraph* graph = new DemoGraph;  // lives until the process ends, like the font
        createCaptionFont(*graph);
        return captionFont.polygonBase != 0 && captionFont.metrics['M'].blackBoxY > 0;
    }();
    return built;
}

struct Rgba {
    float r, g, b, a;
};

// A framebuffer with one RGBA32F colour texture, as the render targets make them.
struct CaptionPicture {
    int32_t width, height;
    GLuint texture = 0, framebuffer = 0;

    CaptionPicture(int32_t w, int32_t h) : width(w), height(h) {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, w, h, 0, GL_RGBA, GL_FLOAT, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        gl.glGenFramebuffers(1, &framebuffer);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    ~CaptionPicture() {
        gl.glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
    }

    void clear(Rgba c) {
        GLint previous = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glClearColor(c.r, c.g, c.b, c.a);
        glClear(GL_COLOR_BUFFER_BIT);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, previous);
    }

    // Bottom row first.
    std::vector<Rgba> read() const {
        std::vector<Rgba> pixels(size_t(width) * height);
        GLint previous = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
        gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, pixels.data());
        gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, previous);
        return pixels;
    }
};

inline bool sameColour(Rgba a, Rgba b, float tolerance = 1e-4f) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
           std::abs(a.a - b.a) <= tolerance;
}

// Pixel extent of everything that differs from the background; empty when nothing does.
struct PixelBox {
    int32_t left = 1 << 30, bottom = 1 << 30, right = -1, top = -1;  // inclusive
    bool empty() const { return right < left; }
    float centreX() const { return 0.5f * float(left + right + 1); }
};

inline PixelBox drawnBox(const std::vector<Rgba>& pixels, int32_t width, Rgba background, int32_t rowFrom = 0,
                         int32_t rowTo = 1 << 30) {
    PixelBox box;
    const int32_t height = int32_t(pixels.size()) / width;
    for (int32_t y = std::max(rowFrom, 0); y < std::min(rowTo, height); ++y) {
        for (int32_t x = 0; x < width; ++x) {
            if (sameColour(pixels[size_t(y) * width + x], background)) continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.bottom = std::min(box.bottom, y);
            box.top = std::max(box.top, y);
        }
    }
    return box;
}

}  // namespace vantrel::test

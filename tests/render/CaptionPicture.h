#pragma once
// What the caption tests share: the font built once on the headless context, a small
// render target to draw into, and the extent of what was drawn.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "gl/Gl.h"
#include "gl/GlFunctionTable.h"
#include "graph/DemoGraph.h"
#include "render/CaptionFont.h"
#include "render/RenderTarget.h"
#include "tests/render/RenderTestSupport.h"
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

// A one-texture render target as the production draws captions into.
struct CaptionPicture {
    RenderTarget* target;
    int32_t width, height;

    CaptionPicture(int32_t w, int32_t h) : target(new RenderTarget(w, h, 1, false)), width(w), height(h) {}
    ~CaptionPicture() { delete target; }
    GLuint framebuffer() const { return target->framebufferName(); }

    void clear(Rgba c) {
        target->begin();
        glClearColor(c.r, c.g, c.b, c.a);
        glClear(GL_COLOR_BUFFER_BIT);
        target->end();
    }
    // Bottom row first.
    std::vector<Rgba> read() const {
        const std::vector<float> texels = readTexture(target->texture(0));
        std::vector<Rgba> pixels(texels.size() / 4);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = {texels[i * 4], texels[i * 4 + 1], texels[i * 4 + 2], texels[i * 4 + 3]};
        return pixels;
    }
};

inline bool sameColour(Rgba a, Rgba b, float tolerance = 1e-4f) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
           std::abs(a.a - b.a) <= tolerance;
}

// Pixel extent of everything that differs from the background in rows
// [rowFrom, rowTo); empty when nothing does.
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

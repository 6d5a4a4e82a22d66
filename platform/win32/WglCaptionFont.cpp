// The caption font on Windows: "Constantia" at 12 pixels, turned into display lists by
// wglUseFontOutlinesA, which maps the em square to 1 whatever the requested height.
#include <windows.h>

#include <GL/gl.h>

#include <cstddef>

#include "render/CaptionFont.h"

namespace vantrel {

static_assert(sizeof(GlyphMetrics) == sizeof(GLYPHMETRICSFLOAT), "GlyphMetrics mirrors GLYPHMETRICSFLOAT");
static_assert(offsetof(GlyphMetrics, originX) == offsetof(GLYPHMETRICSFLOAT, gmfptGlyphOrigin));
static_assert(offsetof(GlyphMetrics, cellIncX) == offsetof(GLYPHMETRICSFLOAT, gmfCellIncX));

bool buildOutlineGlyphs(uint32_t polygonBase, uint32_t outlineBase, GlyphMetrics* metrics) {
    // The window's device context: the one the current GL context was made on.
    HDC dc = wglGetCurrentDC();
    // Selected for good and never deleted: the font lives as long as the window.
    HFONT font = CreateFontA(-12, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_PRECIS,
                             CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, 0, "Constantia");
    SelectObject(dc, font);
    auto* glyphs = reinterpret_cast<GLYPHMETRICSFLOAT*>(metrics);
    // Characters 0..254; both calls fill the same metrics.
    const BOOL polygons =
        wglUseFontOutlinesA(dc, 0, CaptionBuiltGlyphs, polygonBase, 0.0f, 0.0f, WGL_FONT_POLYGONS, glyphs);
    const BOOL lines = wglUseFontOutlinesA(dc, 0, CaptionBuiltGlyphs, outlineBase, 0.0f, 0.0f, WGL_FONT_LINES, glyphs);
    return polygons && lines;
}

}  // namespace vantrel

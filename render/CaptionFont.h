#pragma once
#include <cstdint>

namespace vantrel {

class DemoGraph;

// Where one glyph's ink lies and how far it moves the pen, in em units (the em height is
// 1). Laid out as Windows' GLYPHMETRICSFLOAT, which the WGL builder fills directly.
struct GlyphMetrics {
    float blackBoxX = 0;  // ink width
    float blackBoxY = 0;  // ink height
    float originX = 0;    // upper-left corner of the ink, from the glyph origin on the baseline
    float originY = 0;
    float cellIncX = 0;   // pen advance after the glyph
    float cellIncY = 0;
};

constexpr int32_t CaptionGlyphCount = 256;  // one list per byte value
constexpr int32_t CaptionBuiltGlyphs = 255; // glyphs 0..254 are built; list 255 stays empty

// The outline font every caption node draws with: 256 display lists of filled glyphs,
// 256 of glyph outlines, and the metrics of each glyph. A list draws its glyph at the
// current origin and then translates by the glyph's cell increment, so calling a line's
// lists in order lays it out left to right.
struct CaptionFont {
    uint32_t polygonBase = 0;  // first filled-glyph list; 0 until the font is created
    uint32_t outlineBase = 0;  // first outline list
    GlyphMetrics metrics[CaptionGlyphCount];
};

// Shared by all caption nodes; filled once by createCaptionFont.
extern CaptionFont captionFont;

// Generates both list ranges (polygons first) and has the platform fill them. Called by
// the project loader once every node exists; needs a current GL context, so a graph
// evaluated without one gets no font (and its captions draw nothing).
void createCaptionFont(DemoGraph& graph);

// The platform's font builder: fills lists polygonBase + c and outlineBase + c for
// c = 0..254 and metrics[0..254], from "Constantia" through WGL on Windows and from an
// outline font found with fontconfig and read with FreeType elsewhere. False when no font
// could be used; the lists then stay empty and the metrics zero.
bool buildOutlineGlyphs(uint32_t polygonBase, uint32_t outlineBase, GlyphMetrics* metrics);

}  // namespace vantrel

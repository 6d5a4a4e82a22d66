#pragma once
#include <cstdint>
#include <string>

#include "platform/freetype/OutlineFontLookup.h"
#include "render/CaptionFont.h"

namespace vantrel {

// Compiles glyphs 0..254 of `font` (byte c is character U+00c) into lists polygonBase + c
// (filled, tessellated) and outlineBase + c (one line loop per contour), each drawing the
// glyph at the current origin and then translating by its advance, and fills metrics[c].
// Coordinates are in em units: the font's em square maps to 1. Needs a current GL
// context. False, with `error` set and nothing compiled, when the face cannot be read.
bool buildGlyphsFromFont(const OutlineFontFile& font, uint32_t polygonBase, uint32_t outlineBase,
                         GlyphMetrics* metrics, std::string& error);

}  // namespace vantrel

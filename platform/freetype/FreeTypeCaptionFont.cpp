// The caption font on Linux: the first installed face of CaptionFontFamilies, read with
// FreeType. Without one the captions stay blank and the production runs on.
#include <cstdio>
#include <string>

#include "platform/freetype/OutlineFontLookup.h"
#include "platform/freetype/OutlineGlyphBuilder.h"
#include "render/CaptionFont.h"

namespace vantrel {

bool buildOutlineGlyphs(uint32_t polygonBase, uint32_t outlineBase, GlyphMetrics* metrics) {
    for (int32_t c = 0; c < CaptionGlyphCount; ++c) metrics[c] = GlyphMetrics{};
    OutlineFontFile font;
    if (!findOutlineFont(CaptionFontFamilies, font)) {
        std::fprintf(stderr,
                     "vantrel: no caption font installed (looked for Constantia, DejaVu Serif and Liberation Serif; "
                     "Debian's fonts-dejavu-core provides DejaVu Serif). Captions are not drawn.\n");
        return false;
    }
    std::string error;
    if (!buildGlyphsFromFont(font, polygonBase, outlineBase, metrics, error)) {
        std::fprintf(stderr, "vantrel: caption font %s unusable: %s. Captions are not drawn.\n", font.family.c_str(),
                     error.c_str());
        return false;
    }
    return true;
}

}  // namespace vantrel

// The fuzzers load projects without a caption font hook and evaluate without GPU work, so
// the platform's glyph builder (FreeType on Linux) is never reached; this stands in for
// it at link time and stops the run if that ever changes.
#include <cstdlib>

#include "render/CaptionFont.h"

namespace vantrel {

bool buildOutlineGlyphs(uint32_t, uint32_t, GlyphMetrics*) {
    std::abort();
}

}  // namespace vantrel

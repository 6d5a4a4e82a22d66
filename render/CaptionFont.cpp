#include "render/CaptionFont.h"

#include "gl/Gl.h"
#include "graph/DemoGraph.h"

namespace vantrel {

CaptionFont captionFont;

void createCaptionFont(DemoGraph& graph) {
    if (graph.withoutGpu) return;
    captionFont.polygonBase = glGenLists(CaptionGlyphCount);
    captionFont.outlineBase = glGenLists(CaptionGlyphCount);
    // Without a usable font the lists stay empty: captions then draw nothing.
    buildOutlineGlyphs(captionFont.polygonBase, captionFont.outlineBase, captionFont.metrics);
}

}  // namespace vantrel

#pragma once
#include "graph/Node.h"
#include "render/FramebufferScope.h"

namespace vantrel {

// Type 2: one text drawn with the outline font into a framebuffer.
// Inputs: 0..3 matrix in column order, 4 x, 5 y, 6..8 colour, 9 centring (> 0.5), last
// the framebuffer (must be linked). No outputs.
class CaptionNode final : public Node {
public:
    static constexpr NodeType Type = NodeType::Caption;
    CaptionNode() : Node(Type) {}

    void execute() override;

    FramebufferScope scope;
    const char* text = nullptr;  // NUL-terminated, lines split by '\n'; set by the loader
};

// Draws `text` with the caption font at the current origin in glyph units: each line in
// two half-transparent outline passes (3 and 2 pixels wide) and then filled opaque, lines
// 1.3 heights of 'M' apart, each centred on its own width when `centred`. Leaves blending
// off and the line width 1.
void drawCaptionText(const char* text, bool centred, float red, float green, float blue);

}  // namespace vantrel

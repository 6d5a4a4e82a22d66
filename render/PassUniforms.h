#pragma once
#include <cstdint>

namespace vantrel {

class DemoGraph;
class Node;
class RenderTarget;

// frameIndex (FrameCounter) and pixelSize (1 / width, 1 / height), each only where the
// current program reads it: what every full-screen pass node sets after binding.
void setPassUniforms(const DemoGraph& graph, int32_t program, int32_t width, int32_t height);

// Writes the target's texture names, in order, into the node's kind-2 outputs.
void publishTargetTextures(Node& node, const RenderTarget& target);

}  // namespace vantrel

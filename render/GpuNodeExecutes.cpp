// Executes of the node types that issue GPU work. Until the renderer lands they do
// nothing; every execute starts by honouring DemoGraph::withoutGpu.
#include "graph/DemoGraph.h"
#include "render/AttachmentTextureNode.h"
#include "render/BlendPassNode.h"
#include "render/BlurPyramidNode.h"
#include "render/ClearNode.h"
#include "render/ComputeDispatchNode.h"
#include "render/FramebufferPassNode.h"
#include "render/RenderTargetNode.h"
#include "render/ScopesNode.h"
#include "render/ShaderPassNode.h"
#include "render/VolumeTextureNode.h"

namespace vantrel {

// No render target or texture is made yet, so there is nothing to release.
BlurPyramidNode::~BlurPyramidNode() = default;
VolumeTextureNode::~VolumeTextureNode() = default;

void BlurPyramidNode::execute() {
    if (graph->withoutGpu) return;
}
void ClearNode::execute() {
    if (graph->withoutGpu) return;
}
void ComputeDispatchNode::execute() {
    if (graph->withoutGpu) return;
}
void RenderTargetNode::execute() {
    if (graph->withoutGpu) return;
}
void FramebufferPassNode::execute() {
    if (graph->withoutGpu) return;
}
void BlendPassNode::execute() {
    if (graph->withoutGpu) return;
}
void ShaderPassNode::execute() {
    if (graph->withoutGpu) return;
}
void AttachmentTextureNode::execute() {
    if (graph->withoutGpu) return;
}
void VolumeTextureNode::execute() {
    if (graph->withoutGpu) return;
}
void ScopesNode::execute() {
    if (graph->withoutGpu) return;
}

}  // namespace vantrel

#include "render/CaptionNode.h"

#include "graph/DemoGraph.h"

namespace vantrel {

// Draws nothing until the outline font lands.
void CaptionNode::execute() {
    if (graph->withoutGpu) return;
}

}  // namespace vantrel

#pragma once
#include <cstdint>

#include "base/GrowableArray.h"
#include "graph/ActiveUniformList.h"
#include "graph/Node.h"
#include "graph/NodeFactoryTable.h"
#include "graph/PictureSize.h"

namespace vantrel {

class PlayClock;

// Sees every node execute of a graph: the director times the GPU work of its pass nodes
// with it. The production sets none.
class ExecuteObserver {
public:
    virtual ~ExecuteObserver() = default;
    virtual void beforeExecute(int32_t node) = 0;
    virtual void afterExecute(int32_t node) = 0;
};

// The production's node graph and the values its evaluation shares. One graph drives
// the production; tests and tools create as many as they like.
class DemoGraph {
public:
    // The renderer defines NodeFactoryTable; the graph library itself never names it, so
    // it links without the node types above it.
    explicit DemoGraph(const NodeTypeInfo* types = NodeFactoryTable) : nodeTypes(types) {}
    ~DemoGraph();
    DemoGraph(const DemoGraph&) = delete;
    DemoGraph& operator=(const DemoGraph&) = delete;

    static void* operator new(std::size_t bytes) noexcept { return heapAllocate(bytes); }
    static void operator delete(void* block) { heapRelease(block); }

    // Creates a node of `type` (0..25) bound to this graph and appends it; null when
    // the type is unknown or the allocation fails (nothing is appended then).
    Node* addNode(int32_t type);
    int32_t nodeCount() const { return nodes.size(); }
    void setPictureSize(int32_t renderWidth, int32_t renderHeight, int32_t windowHeight) {
        picture = {renderWidth, renderHeight, windowHeight};
    }

    // One frame: the nodes that keep themselves dirty in node order, then the output
    // node, which pulls everything it depends on; then FrameCounter advances.
    void renderFrame();
    // Evaluates node `index`, executing it when an input changed or it is dirty. True
    // only for a loop member that found a change during a loop's discovery pass.
    bool evaluateNode(int32_t index);

    const NodeTypeInfo* nodeTypes;                      // NodeTypeCount entries, what addNode creates
    GrowableArray<ActiveUniformList*> programUniforms;  // one per program index
    GrowableArray<Node*> nodes;                         // in load order

    int32_t FrameCounter = 0;      // frames rendered; the evaluation stamp
    int32_t OutputNodeIndex = -1;  // evaluated every frame after the dirty nodes
    int32_t loopNode = -1;         // controller of the node loop being evaluated
    bool loopDiscovery = false;    // the discovery pass of a node loop is running
    float EndTime = 0;             // beats; the main loop stops there
    // What system inputs 0 and 1 read and where the window's framebuffer is drawn.
    PictureSize picture;

    // Where the beat clocks read the song position; null reads position 0.
    PlayClock* playClock = nullptr;
    // Evaluation without a GL context (the project tool, CPU tests): every node that
    // issues GPU work checks this flag first in its execute and then does nothing.
    bool withoutGpu = false;
    // Told of every execute when set; never owned by the graph.
    ExecuteObserver* executeObserver = nullptr;
};

// The production's graph, created empty at start-up.
inline DemoGraph* createGraph() { return new DemoGraph(); }

}  // namespace vantrel

/*
 * Runs the node graph by pulling. Evaluating a node first evaluates each input's source not yet
 * evaluated this frame, then compares the inputs with their cached values, and executes the node
 * only if something changed or it is dirty. evalStamp and execStamp hold the frame, and for
 * node-loop members also the iteration. A node loop is found by a discovery pass that executes no
 * member, and it is then run once per iteration by the node that started it.
 */
#include "graph/DemoGraph.h"

namespace vantrel {

// The graph owns its nodes and uniform lists and deletes them.
DemoGraph::~DemoGraph() {
    for (int32_t i = 0; i < nodes.size(); ++i) delete nodes[i];
    for (int32_t i = 0; i < programUniforms.size(); ++i) delete programUniforms[i];
}

Node* DemoGraph::addNode(int32_t type) {
    if (type < 0 || type >= NodeTypeCount) return nullptr;
    Node* node = nodeTypes[type].create();
    if (!node) return nullptr;
    node->graph = this;
    nodes.push(node);
    return node;
}

void DemoGraph::renderFrame() {
    loopNode = -1;
    const int32_t count = nodes.size();
    for (int32_t i = 0; i < count; ++i) {
        if (nodes[i]) nodes[i]->visiting = false;
    }
    for (int32_t i = 0; i < count; ++i) {
        Node* node = nodes[i];
        // Skips nodes that an earlier node already pulled this frame.
        if (node && node->evalStamp[0] != FrameCounter && node->dirty) evaluateNode(i);
    }
    // An index outside the node list (below -1 included) is dropped for good.
    if (static_cast<uint32_t>(OutputNodeIndex) >= static_cast<uint32_t>(count)) OutputNodeIndex = -1;
    if (OutputNodeIndex != -1) evaluateNode(OutputNodeIndex);
    ++FrameCounter;
}

bool DemoGraph::evaluateNode(int32_t index) {
    // An index outside the node list is handled like a null entry rather than read past
    // the list; loaded data never holds one (the checked loader rejects it).
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(nodes.size())) return false;
    Node* node = nodes[index];
    // visiting marks the current pull path, so a cycle ends here instead of recursing.
    if (!node || node->visiting) return false;

    bool startedLoop = false;
    // The first loop member reached while no loop runs starts that loop and later drives its
    // iterations.
    if (loopNode == -1 && node->loopController != -1) {
        startedLoop = true;
        loopDiscovery = true;
        loopNode = node->loopController;
    }
    // Nested evaluations restore loopNode before they return, so membership holds for
    // the whole call; loopDiscovery, though, is read afresh wherever it matters.
    const bool member = loopNode != -1 && node->loopController == loopNode;
    const int32_t iteration = member ? nodes[loopNode]->outputInt(0) : -1;

    node->visiting = true;
    bool changed = node->dirty || node->inputCount == 0;
    bool childChanged = false;
    const bool selects = node->selectsInputGroup();

    for (int32_t i = 0; i < node->inputCount; ++i) {
        // Inputs 0 and 1 give the group count and the selected group, and the remaining inputs
        // form equal groups of which only the selected one is pulled. With 8 inputs and 3 groups,
        // groups hold 2 inputs, and a selection of 4 picks inputs 4 and 5. A negative selection
        // matches no group.
        if (selects && i >= 2 && !(loopDiscovery && member)) {
            int32_t groups = node->inputInt(0);
            if (groups < 1) groups = 1;
            const int32_t selected = node->inputInt(1);
            const int32_t groupSize = (node->inputCount - 2) / groups;
            // More groups than grouped inputs leave no group to pull.
            if (groupSize < 1) continue;
            if ((i - 2) / groupSize != selected % groups) continue;
        }
        const InputSlot& slot = node->inputs[i];
        const int32_t s = slot.source;
        if (s >= 0) {
            // The controller is not pulled during discovery; the loop below steps it.
            if (loopDiscovery && s == loopNode) continue;
            Node* source = nodes[s];
            bool fresh = source->evalStamp[0] == FrameCounter;
            // Inside an iteration, a source in the same loop is fresh only if its stamp holds this
            // iteration.
            if (member && !loopDiscovery && source->loopController == loopNode) {
                fresh = fresh && source->evalStamp.size() >= 2 && source->evalStamp[1] == iteration;
            }
            // A node that draws into a resource handed through it makes the resource's
            // producer run again first.
            if (changed && !fresh) {
                for (int32_t j = 0; j < node->outputCount; ++j) {
                    if (node->outputs[j].passThrough == i) source->dirty = true;
                }
            }
            if (!fresh) {
                const bool sourceChanged = evaluateNode(s);
                if (sourceChanged && loopDiscovery && source->loopController == loopNode) childChanged = true;
            }
            if (slot.kind != KindInteger && slot.kind != KindFloat) {
                if (source->execStamp[0] == FrameCounter) changed = true;
                const uint32_t value = node->inputValue(i);
                if (value != node->inputCache[i]) {
                    // During discovery a member's cache stays unchanged, so the iterations still
                    // see the difference and execute.
                    if (!(loopDiscovery && member)) node->inputCache[i] = value;
                    changed = true;
                }
                continue;
            }
        }
        const uint32_t value = node->inputValue(i);
        bool different = false;
        if (slot.kind == KindFloat) {
            // The negated equality makes a NaN always differ and treats 0 and -0 as equal.
            different = !(asFloat(value) == asFloat(node->inputCache[i]));
        } else if (slot.kind == KindInteger) {
            different = value != node->inputCache[i];
        }
        if (different) {
            if (!(loopDiscovery && member)) node->inputCache[i] = value;
            changed = true;
        }
    }

    if (changed && !(loopDiscovery && member)) {
        node->dirty = false;
        if (executeObserver) executeObserver->beforeExecute(index);
        node->execute();
        if (executeObserver) executeObserver->afterExecute(index);
        node->execStamp[0] = FrameCounter;
        if (member) node->execStamp[1] = iteration;
    }

    node->visiting = false;
    node->evalStamp[0] = FrameCounter;
    if (member) {
        node->evalStamp.reserve(2);
        node->evalStamp.setCount(2);
        // After discovery the stamp is -1, which no iteration k matches.
        node->evalStamp[1] = loopDiscovery ? -1 : iteration;
    }
    node->propagatePassThrough();

    // Only the starter runs the loop. It rereads the count, and on any change evaluates itself
    // once for each k from 0 to count - 1, with output 0 set to k and the controller's stamps
    // current, so pulling the controller finds it fresh. A count of 0 or less runs nothing.
    if (startedLoop && loopDiscovery) {
        loopDiscovery = false;
        Node* controller = nodes[loopNode];
        const int32_t n = controller->inputInt(0);
        if (intBits(n) != controller->inputCache[0]) {
            controller->inputCache[0] = intBits(n);
            changed = true;
        }
        if (changed || childChanged) {
            for (int32_t k = 0; k < n; ++k) {
                controller->setOutputInt(0, k);
                controller->execStamp[0] = FrameCounter;
                controller->evalStamp[0] = FrameCounter;
                controller->execStamp[1] = k;
                controller->evalStamp[1] = k;
                evaluateNode(index);
            }
        }
        loopNode = -1;
    }
    // This is true only for members during discovery, which carries their changes up to the
    // starter; the starter has already cleared loopDiscovery and returns false.
    return (changed || childChanged) && loopDiscovery && member;
}

}  // namespace vantrel

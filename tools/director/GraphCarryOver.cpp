/*
 * Carries nodes over a reload. Both name lists are indexed, and each fresh node with a unique name
 * and a unique old counterpart is compared with it by type, shape and the names of its sources.
 * When they agree, the old node object moves into the fresh graph with the fresh inputs and
 * replaces the new one. The old slot is set to null, so the two graphs never own the same node.
 */
#include "tools/director/GraphCarryOver.h"

#include <algorithm>
#include <map>

#include "graph/DemoGraph.h"

namespace vantrel::director {
namespace {

// Name -> index; a name given twice matches nothing.
std::map<std::string, int32_t> indexByName(const std::vector<std::string>& names, int32_t nodeCount) {
    std::map<std::string, int32_t> index;
    // Names past the graph's node count are ignored. With names {a, b, a} the map holds a -> -1
    // and b -> 1, so neither a is matched.
    for (int32_t i = 0; i < nodeCount && i < static_cast<int32_t>(names.size()); ++i) {
        const auto [at, added] = index.emplace(names[i], i);
        if (!added) at->second = -1;
    }
    return index;
}

bool holdsDataBeyondInputs(const DemoGraph& graph, const Node& node) {
    // These nodes keep state their inputs don't show, so matching inputs would not prove them
    // unchanged.
    return node.type == NodeType::Animation || graph.nodeTypes[static_cast<int32_t>(node.type)].assignText != nullptr;
}

// The nodes' names in the two sources, to tell whether two links lead to the same node.
struct NodeNames {
    const std::vector<std::string>& old;
    const std::vector<std::string>& fresh;

    // Both indices name the same node, or both are the same special source.
    bool sameSource(int32_t oldSource, int32_t freshSource) const {
        // Negative indices are special sources, not nodes, and match only the same value. An index
        // without a name never matches.
        if (oldSource < 0 || freshSource < 0) return oldSource == freshSource;
        return oldSource < static_cast<int32_t>(old.size()) && freshSource < static_cast<int32_t>(fresh.size()) &&
               old[oldSource] == fresh[freshSource];
    }
};

bool unchanged(const Node& was, const Node& now, const NodeNames& names) {
    if (was.type != now.type || was.inputCount != now.inputCount || was.outputCount != now.outputCount) return false;
    // Sources are compared by name because indices shift when nodes are added or removed before
    // them.
    if (!names.sameSource(was.loopController, now.loopController)) return false;
    for (int32_t k = 0; k < now.inputCount; ++k) {
        if (was.inputs[k].kind != now.inputs[k].kind) return false;
        if (!names.sameSource(was.inputs[k].source, now.inputs[k].source)) return false;
    }
    const int32_t slots = std::max(now.inputCount, now.outputCount);
    // Pass-through flags are compared over max(inputs, outputs) slots; kinds only over the
    // outputs.
    for (int32_t k = 0; k < slots; ++k) {
        if (was.outputs[k].passThrough != now.outputs[k].passThrough) return false;
        if (k < now.outputCount && was.outputs[k].kind != now.outputs[k].kind) return false;
    }
    return true;
}

}  // namespace

int32_t carryOverNodes(DemoGraph& old, const std::vector<std::string>& oldNames, DemoGraph& fresh,
                       const std::vector<std::string>& freshNames) {
    // The fresh graph continues the old frame numbers, so carried nodes see no jump in their frame
    // history.
    fresh.FrameCounter = old.FrameCounter;
    const std::map<std::string, int32_t> oldIndex = indexByName(oldNames, old.nodeCount());
    const std::map<std::string, int32_t> freshIndex = indexByName(freshNames, fresh.nodeCount());
    const NodeNames names{oldNames, freshNames};
    int32_t carried = 0;
    for (const auto& [name, i] : freshIndex) {
        const auto found = oldIndex.find(name);
        // Skips names given twice in either source and names the old project lacked.
        if (i < 0 || found == oldIndex.end() || found->second < 0) continue;
        Node* was = old.nodes[found->second];
        Node* now = fresh.nodes[i];
        if (!was || !now || holdsDataBeyondInputs(fresh, *now) || !unchanged(*was, *now, names)) continue;
        // The old node with the new project's inputs (indices and constants) and loop.
        std::copy(now->inputs, now->inputs + now->inputCount, was->inputs);
        was->loopController = now->loopController;
        // The node now points at the fresh graph, and its visiting flag is reset.
        was->graph = &fresh;
        was->visiting = false;
        delete now;
        fresh.nodes[i] = was;
        // Nulled so the old graph does not free a node it no longer owns.
        old.nodes[found->second] = nullptr;
        ++carried;
    }
    return carried;
}

}  // namespace vantrel::director

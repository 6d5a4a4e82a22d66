/*
 * Evaluates a loaded graph at one fixed point of play time without the GPU and reports its node
 * outputs as text, and separately checks that every node loop's iteration count is a bounded
 * constant. evaluateAtBeat swaps a FixedPlayClock and the no-GPU flag into the graph and marks
 * every node dirty. It then renders frames until each node carries an evaluation stamp from this
 * run, or the frame limit is reached. It prints the outputs and restores the graph's previous
 * clock and flag. checkEvaluable only reads controller inputs and changes nothing in the graph.
 */
#include "tools/project/ProjectEvaluation.h"

#include <cmath>
#include <cstdio>

#include "base/PlayClock.h"
#include "graph/DemoGraph.h"
#include "graph/Node.h"
#include "graph/NodeFactoryTable.h"

namespace vantrel {

namespace {

// Answers every playPosition query with the position it was built with, so all frames rendered
// during one evaluation see the same time.
class FixedPlayClock final : public PlayClock {
public:
    explicit FixedPlayClock(uint32_t position) : position_(position) {}
    uint32_t playPosition() override { return position_; }

private:
    uint32_t position_;
};

// Frames enough for any graph: the first evaluates only the output node, the second
// every dirty node, a third the loop controllers their loops stamped.
constexpr int32_t MaxFramesPerBeat = 16;

}  // namespace

// Rounds beat times SamplesPerBeat to the nearest frame. The negated comparison sends NaN,
// negative and zero products to 0, and products at or above the uint32_t maximum saturate to it
// instead of overflowing the cast.
uint32_t playPositionForBeat(double beat) {
    const double frames = std::nearbyint(beat * SamplesPerBeat);
    if (!(frames > 0.0)) return 0;
    if (frames >= 4294967295.0) return 4294967295u;
    return static_cast<uint32_t>(frames);
}

bool checkEvaluable(const DemoGraph& graph, std::string& error) {
    for (int32_t i = 0; i < graph.nodeCount(); ++i) {
        const Node* member = graph.nodes[i];
        // Nodes without a controller, or whose controller index is out of range, have no loop to
        // bound and are skipped, as are empty controller slots below.
        if (!member || member->loopController < 0 || member->loopController >= graph.nodeCount()) continue;
        const int32_t c = member->loopController;
        const Node* controller = graph.nodes[c];
        if (!controller) continue;
        const std::string name = "node " + std::to_string(c) + " (the loop controller of node " + std::to_string(i) + ")";
        // The iteration count is read from input 0 of the controller, so that input must exist and
        // be Unlinked for its stored value to be the count.
        if (controller->inputCount < 1 || controller->inputs[0].source != Unlinked) {
            const char* from = controller->inputCount < 1                       ? "no input"
                               : controller->inputs[0].source == SystemSource ? "a system value"
                                                                               : "a link";
            error = name + " takes its iteration count from " + from + "; eval runs node loops with a constant count only";
            return false;
        }
        const int32_t count = asInt(controller->inputs[0].value);
        if (count > MaxEvaluatedLoopIterations) {
            error = name + " runs " + std::to_string(count) + " iterations; eval runs at most " +
                    std::to_string(MaxEvaluatedLoopIterations);
            return false;
        }
    }
    return true;
}

std::string evaluateAtBeat(DemoGraph& graph, double beat) {
    const uint32_t position = playPositionForBeat(beat);
    FixedPlayClock clock(position);
    // The graph's own clock and GPU flag are saved here and put back after the printout; the node
    // values stay as evaluated at this beat.
    PlayClock* previousClock = graph.playClock;
    const bool previousGpu = graph.withoutGpu;
    graph.playClock = &clock;
    graph.withoutGpu = true;

    // Every node runs at this time, also those that nothing pulls any more; the first
    // frame of a graph counts everything as evaluated without doing it.
    for (int32_t i = 0; i < graph.nodeCount(); ++i) {
        if (graph.nodes[i]) graph.nodes[i]->dirty = true;
    }
    // Stamps at or above firstFrame count as evaluated in this run. A counter of 0 is lifted to 1,
    // so the threshold is never 0.
    const int32_t firstFrame = graph.FrameCounter > 0 ? graph.FrameCounter : 1;
    auto allEvaluated = [&] {
        for (int32_t i = 0; i < graph.nodeCount(); ++i) {
            if (graph.nodes[i] && graph.nodes[i]->evalStamp[0] < firstFrame) return false;
        }
        return true;
    };
    // Stops once a frame past the first has run and every node has a stamp from this run. Nodes
    // still unstamped after MaxFramesPerBeat frames are reported below as not reached.
    for (int32_t frame = 0; frame < MaxFramesPerBeat; ++frame) {
        graph.renderFrame();
        if (graph.FrameCounter > firstFrame && allEvaluated()) break;
    }

    std::string out;
    char line[160];
    std::snprintf(line, sizeof line, "# beat %.9g = play position %u (beat clock %.9g)\n", beat, position,
                  static_cast<double>(static_cast<float>(beatsAt(position))));
    out += line;
    for (int32_t i = 0; i < graph.nodeCount(); ++i) {
        const Node* node = graph.nodes[i];
        // Whether a node issues GPU work comes from its type's factory entry; such nodes are left
        // out of the listing.
        if (!node || NodeFactoryTable[static_cast<int32_t>(node->type)].issuesGpuWork) continue;
        if (node->evalStamp[0] < firstFrame) {
            std::snprintf(line, sizeof line, "# node %d is not reached at this beat\n", i);
            out += line;
        }
        for (int32_t k = 0; k < node->outputCount; ++k) {
            if (node->outputs[k].kind == KindFloat) {
                std::snprintf(line, sizeof line, "node %d out %d = %.9g\n", i, k, static_cast<double>(node->outputFloat(k)));
            } else {
                std::snprintf(line, sizeof line, "node %d out %d = %d\n", i, k, node->outputInt(k));
            }
            out += line;
        }
    }
    // Restoring happens only after the listing, which still reads values produced under the fixed
    // clock.
    graph.playClock = previousClock;
    graph.withoutGpu = previousGpu;
    return out;
}

}  // namespace vantrel

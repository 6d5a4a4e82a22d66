#pragma once
#include <cstdint>
#include <string>

namespace vantrel {

class DemoGraph;

// The play position whose beat-clock reading is `beat`: the nearest frame count.
uint32_t playPositionForBeat(double beat);

// Marks every node dirty and runs frames of a graph loaded without a GPU at a fixed
// play position until every node has been evaluated at that position (at most 16
// frames), then lists every
// output of the nodes that do no GPU work, "node N out K = VALUE", floats with nine
// significant digits and other kinds as integers. Nodes that no frame reaches are
// named in a comment line.
std::string evaluateAtBeat(DemoGraph& graph, double beat);

}  // namespace vantrel

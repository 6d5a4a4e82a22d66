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

// The most iterations eval runs a node loop for. The production's relaxation loop runs 7;
// stream files from outside may hold any count, and 2^31 iterations would keep eval busy
// for hours.
constexpr int32_t MaxEvaluatedLoopIterations = 4096;

// Whether evaluateAtBeat runs this loaded graph in bounded time: every node loop's count
// is a constant input of its controller of at most MaxEvaluatedLoopIterations. A count
// taken from a link or a system value (or a controller without inputs) is known only
// while a frame runs, so it is refused too. False with a message naming the controller otherwise.
bool checkEvaluable(const DemoGraph& graph, std::string& error);

}  // namespace vantrel

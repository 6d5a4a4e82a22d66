#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {
class DemoGraph;
}

namespace vantrel::director {

// Moves into `fresh`, a graph just loaded from a saved project, every node of `old` the
// save left as it was, so a reload keeps the old graph's one-time work (render targets,
// the blue-noise relaxation, passes that draw only once) and its frame history instead
// of doing it all again. Nodes are matched by their names in the project source; a node
// is carried over when its counterpart has the same type, loop, input and output kinds,
// pass-throughs and sources (by name). It takes the new constants, so a changed one makes
// it execute at its next evaluation as any changed input does. Animation and caption
// nodes hold data beyond their inputs and are always the new ones.
// `fresh` continues the old graph's frame numbers. `old` keeps the nodes that were not
// carried over and frees them when it goes. Returns the number of nodes carried over.
int32_t carryOverNodes(DemoGraph& old, const std::vector<std::string>& oldNames, DemoGraph& fresh,
                       const std::vector<std::string>& freshNames);

}  // namespace vantrel::director

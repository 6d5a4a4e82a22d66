#pragma once
#include "tools/project/ProjectFiles.h"

namespace vantrel {

class DemoGraph;

// The streams that load back into `graph`: the loader's reading order, written. The
// graph must be valid (as the project source's build checks it).
StreamSet writeProjectStreams(const DemoGraph& graph);

}  // namespace vantrel

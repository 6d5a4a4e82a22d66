#pragma once
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "graph/DemoGraph.h"

namespace vantrel {

// A project held as a graph, with the caption texts it points into.
struct ProjectDocument {
    std::unique_ptr<DemoGraph> graph = std::make_unique<DemoGraph>();
    std::deque<std::string> texts;
};

// Reads a project source (the text a person edits) into a graph, checking everything
// the loader and the evaluator rely on. Each error reads "line N: message"; false when
// there is any.
bool parseProjectSource(const std::string& source, ProjectDocument& project, std::vector<std::string>& errors);

// The project source of a loaded graph; parsing it gives back the same graph, so the
// same streams. Nodes are named by type and index ("camera96").
std::string printProjectSource(const DemoGraph& graph);

// "camera96": the name the printed source gives node `index`.
std::string nodeName(const DemoGraph& graph, int32_t index);

}  // namespace vantrel

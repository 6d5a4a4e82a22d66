#pragma once
#include <memory>

#include <string>
#include <vector>

#include "graph/DemoGraph.h"
#include "tools/director/SourceError.h"
#include "tools/project/ProjectFiles.h"

namespace vantrel::director {

// A project read from its source and loaded as the production loads its embedded
// project: the source is built into the four streams, which the checked loader reads
// into a fresh graph. The caption texts point into the streams, so they live together.
struct LoadedProject {
    StreamSet streams;
    std::unique_ptr<DemoGraph> graph;
    std::vector<std::string> names;  // node names as the source gives them, by index
};

// The names of a project source's nodes in the order they appear (`node NAME TYPE`).
std::vector<std::string> readNodeNames(const std::string& source);

// Reads the project source `file` into a new graph of picture size `picture` reading
// positions from `clock`. With a GL context the caption font is made once (it is shared
// by every graph); `withoutGpu` graphs get none. False with the errors (file, line,
// message) when the file cannot be read or the source is wrong; `project` is then
// untouched.
bool loadProjectFile(const std::string& file, const PictureSize& picture, PlayClock* clock, bool withoutGpu,
                     LoadedProject& project, std::vector<SourceError>& errors);

}  // namespace vantrel::director

// libFuzzer target: any byte string given to `vantrel-project build` as a project source
// must build or be refused with line-numbered errors, never crash or read outside its
// data. What builds is written to streams and read back through the checked loader, as
// `build` followed by `dump` does, and printed as source again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "graph/DemoGraph.h"
#include "graph/ProjectLoader.h"
#include "tools/project/ProjectFiles.h"
#include "tools/project/ProjectSource.h"
#include "tools/project/ProjectWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vantrel;
    const std::string source(reinterpret_cast<const char*>(data), size);
    ProjectDocument project;
    std::vector<std::string> errors;
    if (!parseProjectSource(source, project, errors)) {
        // Every error names its line, as `build` prints them.
        if (errors.empty()) std::abort();
        for (const std::string& e : errors) {
            if (e.rfind("line ", 0) != 0 || std::atoi(e.c_str() + 5) < 1) std::abort();
        }
        return 0;
    }
    // A source the validator accepts gives streams the checked loader accepts.
    const StreamSet streams = writeProjectStreams(*project.graph);
    DemoGraph graph;
    std::string error;
    if (!loadProjectChecked(graph, streams.view(), nullptr, error)) std::abort();
    volatile size_t printed = printProjectSource(graph).size();
    (void)printed;
    return 0;
}

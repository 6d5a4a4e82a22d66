#pragma once
#include <cstdint>
#include <string>

#include "render/ShaderProgramTable.h"

namespace vantrel {

class DemoGraph;

// What a rebuild did. `log` holds the driver's info logs of every stage that was compiled
// and of the link, in that order, each stage's log after a line "stage N:" (N the index
// into the given stages) and the link's after "link:"; empty parts are left out.
struct ProgramRebuildResult {
    bool swapped = false;      // the new program runs from now on
    int32_t failedStage = -1;  // index of the stage that did not compile; -1 when all compiled
    bool linkFailed = false;   // every stage compiled but the program did not link
    std::string log;
};

// Compiles `stageCount` stages, links them into a new program and, only when every stage
// compiles and the program links, replaces program `program` (0..17) with it: the old GL
// program is deleted and the graph's active-uniform list of the program is recorded anew.
// Otherwise nothing changes and the last good program keeps running. The new program
// starts with the defaults of its source, so the nodes that run it must execute again to
// upload their inputs. Leaves no program current. An index outside 0..17 or no stages
// changes nothing and says so in the log.
ProgramRebuildResult rebuildProgram(DemoGraph& graph, int32_t program, const ShaderStage* stages,
                                    int32_t stageCount);

}  // namespace vantrel

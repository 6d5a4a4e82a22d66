#pragma once
#include <cstdint>
#include <functional>

#include "render/UniformSlotTable.h"

namespace vantrel {

class DemoGraph;

constexpr int32_t ShaderStageCount = 36;
// Every compile and link log is fetched into a buffer of this size: 1 MiB.
constexpr int32_t ShaderLogBytes = 1 << 20;

// One stage of the stage table: a GL stage type (GL_VERTEX_SHADER ...) and its
// NUL-terminated GLSL text.
struct ShaderStage {
    uint32_t type;
    const char* source;
};

// The production's 36 stages, consumed in order by a cursor shared across programs, and
// how many of them each program takes (3, 1, then 2 for programs 2..17). Generated at
// build time from shaders/Programs.txt (EmbedShaders.cmake writes ShaderTables.cpp).
extern const ShaderStage ShaderStageTable[ShaderStageCount];
extern const int32_t ProgramStageCounts[ProgramCount];

// The GL names of the 18 programs, 0 until built. Nodes know a program only by its
// index; nothing else sees these names.
struct ShaderProgramTable {
    uint32_t names[ProgramCount] = {};
};
extern ShaderProgramTable ShaderPrograms;

// The name of program `program`, 0 when it is not built or outside 0..17.
uint32_t programName(int32_t program);

// Whether reflection found `location` active in `program`; false when the graph holds
// no list for it. Locations 0 and -1 are never recorded.
bool hasActiveUniform(const DemoGraph& graph, int32_t program, int32_t location);

// Records the active uniform locations of `program` (as `programName` gives it) in the
// graph's list for it, replacing what the list held.
void reflectUniforms(DemoGraph& graph, int32_t program);

// Why start-up stopped: the program that failed, the stage-table entry that did not
// compile (-1 when the link failed) and the driver's info log.
struct ProgramBuildFailure {
    int32_t program = -1;
    int32_t stage = -1;
    uint32_t stageType = 0;     // GL stage type of that entry, 0 for a link failure
    const char* log = nullptr;  // the 1 MiB log buffer, kept for the report
};

// One line naming what failed ("GLSL program 12: fragment stage 25 does not compile"),
// the caption of the report that shows the log.
void describeProgramBuildFailure(const ProgramBuildFailure& failure, char* text, int32_t size);

// Shows the frame the loading bar was drawn into (SwapBuffers on the window).
using PresentFrame = std::function<void()>;

// Start-up: compiles and links programs 0..17 in order, records each one's active
// uniforms in the graph and presents the loading bar after each. Stops at the first
// stage that does not compile or program that does not link and returns false with
// `failure` filled; start-up must not go on then. Leaves no program current and the
// empty vertex array of the full-screen triangle bound.
bool buildAllPrograms(DemoGraph& graph, const PresentFrame& present, ProgramBuildFailure& failure);

// The same over another stage table (tests).
bool buildPrograms(DemoGraph& graph, const ShaderStage* stages, const int32_t* stageCounts, int32_t programCount,
                   const PresentFrame& present, ProgramBuildFailure& failure);

}  // namespace vantrel

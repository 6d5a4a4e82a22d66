/*
 * Builds the production's GLSL programs at start-up and answers questions about them afterwards.
 * buildPrograms walks the stage table with one cursor shared across programs, so each program's
 * stages must directly follow the previous program's in the table. Each built program's GL name
 * goes into ShaderPrograms and its active uniform locations into the graph, and the loading bar is
 * redrawn and presented. A failure stops the walk with that program's name zeroed and the log kept
 * in the failure record, which describeProgramBuildFailure turns into a one-line caption.
 */
#include "render/ShaderProgramTable.h"

#include <cstdio>

#include "base/Heap.h"
#include "gl/GlFunctionTable.h"
#include "graph/DemoGraph.h"
#include "render/FullScreenTriangle.h"
#include "render/LoadingBar.h"

namespace vantrel {

ShaderProgramTable ShaderPrograms;

uint32_t programName(int32_t program) {
    // Out-of-range indices give 0, the same answer as a program that is not built.
    if (program < 0 || program >= ProgramCount) return 0;
    return ShaderPrograms.names[program];
}

bool hasActiveUniform(const DemoGraph& graph, int32_t program, int32_t location) {
    // Also false for a program index the graph holds no list for, as before reflection has run for
    // it.
    if (program < 0 || program >= graph.programUniforms.size()) return false;
    const ActiveUniformList* list = graph.programUniforms[program];
    if (list == nullptr) return false;
    for (int32_t i = 0; i < list->locations.size(); ++i) {
        if (list->locations[i] == location) return true;
    }
    return false;
}

namespace {

// Compiles and links program `program` from the stages at `cursor`, which moves past
// them. On failure the log buffer is handed to `failure` and stays allocated.
bool buildProgram(int32_t program, const ShaderStage* stages, int32_t stageCount, int32_t& cursor,
                  ProgramBuildFailure& failure) {
    const GLuint name = gl.glCreateProgram();
    ShaderPrograms.names[program] = name;
    for (int32_t s = 0; s < stageCount; ++s) {
        // The cursor, not s, indexes the table: with stage counts 3 then 1, program 1's only stage
        // is entry 3.
        const ShaderStage& stage = stages[cursor];
        const GLuint shader = gl.glCreateShader(stage.type);
        gl.glShaderSource(shader, 1, &stage.source, nullptr);
        gl.glCompileShader(shader);
        auto* log = static_cast<char*>(heapAllocate(ShaderLogBytes));
        GLint status = GL_FALSE;
        gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
        gl.glGetShaderInfoLog(shader, ShaderLogBytes, nullptr, log);
        if (status != GL_TRUE) {
            ShaderPrograms.names[program] = 0;  // never run a half-built program
            // The cursor still points at the failing entry, so that entry's index becomes the
            // reported stage.
            failure = {program, cursor, stage.type, log};
            return false;
        }
        heapRelease(log);
        gl.glAttachShader(name, shader);
        ++cursor;
    }
    gl.glLinkProgram(name);
    auto* log = static_cast<char*>(heapAllocate(ShaderLogBytes));
    GLint status = GL_FALSE;
    gl.glGetProgramiv(name, GL_LINK_STATUS, &status);
    gl.glGetProgramInfoLog(name, ShaderLogBytes, nullptr, log);
    if (status != GL_TRUE) {
        ShaderPrograms.names[program] = 0;
        failure = {program, -1, 0, log};
        return false;
    }
    heapRelease(log);
    gl.glUseProgram(name);
    return true;
}

}  // namespace

// Records the active uniform locations of `program` in the graph's list for it, made
// (with lists for every lower index still missing) on first use.
void reflectUniforms(DemoGraph& graph, int32_t program) {
    while (graph.programUniforms.size() <= program) graph.programUniforms.push(new ActiveUniformList);
    // A reference into the graph's array, so the delete and new below replace the graph's own
    // pointer.
    ActiveUniformList*& list = graph.programUniforms[program];
    // A fresh list: the old storage is released.
    delete list;
    list = new ActiveUniformList;

    const GLuint name = ShaderPrograms.names[program];
    GLint active = 0;
    gl.glGetProgramiv(name, GL_ACTIVE_UNIFORMS, &active);
    for (GLint u = 0; u < active; ++u) {
        char uniformName[256] = {};
        GLint size = 0;
        GLenum type = 0;
        gl.glGetActiveUniform(name, static_cast<GLuint>(u), sizeof uniformName, nullptr, &size, &type, uniformName);
        const GLint location = gl.glGetUniformLocation(name, uniformName);
        // Location 0 (`time`, `t`) is set by no node; -1 is not a location.
        if (location > 0) list->locations.push(location);
    }
}

void describeProgramBuildFailure(const ProgramBuildFailure& failure, char* text, int32_t size) {
    // A negative stage is the link-failure mark set by buildProgram.
    if (failure.stage < 0) {
        std::snprintf(text, static_cast<size_t>(size), "GLSL program %d does not link", failure.program);
        return;
    }
    // Any other stage type, including 0, reads as unknown.
    const char* kind = failure.stageType == GL_VERTEX_SHADER     ? "vertex"
                       : failure.stageType == GL_GEOMETRY_SHADER ? "geometry"
                       : failure.stageType == GL_FRAGMENT_SHADER ? "fragment"
                       : failure.stageType == GL_COMPUTE_SHADER  ? "compute"
                                                                 : "unknown";
    // snprintf cuts the text to size; program 12, a fragment stage and entry 25 give the header's
    // example line.
    std::snprintf(text, static_cast<size_t>(size), "GLSL program %d: %s stage %d does not compile", failure.program,
                  kind, failure.stage);
}

bool buildPrograms(DemoGraph& graph, const ShaderStage* stages, const int32_t* stageCounts, int32_t programCount,
                   const PresentFrame& present, ProgramBuildFailure& failure) {
    // Bound once before the loop and left bound on every return.
    bindEmptyVertexArray();
    int32_t cursor = 0;
    // Program i is built only after 0..i-1 succeeded; the first failure returns at once, before
    // reflection, the bar or a present for that program.
    for (int32_t i = 0; i < programCount; ++i) {
        if (!buildProgram(i, stages, stageCounts[i], cursor, failure)) {
            gl.glUseProgram(0);
            return false;
        }
        reflectUniforms(graph, i);
        drawLoadingBar(i);
        // An empty std::function is skipped, so callers without a window may pass none.
        if (present) present();
    }
    return true;
}

bool buildAllPrograms(DemoGraph& graph, const PresentFrame& present, ProgramBuildFailure& failure) {
    // The generated tables supply one stage count per program, ProgramCount of them.
    return buildPrograms(graph, ShaderStageTable, ProgramStageCounts, ProgramCount, present, failure);
}

}  // namespace vantrel

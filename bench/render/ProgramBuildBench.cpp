// Start-up cost of the 18 GPU programs: compiling and linking them behind the loading
// bar, and, since a driver may finish compiling only at a program's first use, the same
// followed by one small draw or dispatch of each.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "graph/DemoGraph.h"
#include "render/FullScreenTriangle.h"
#include "render/RenderTarget.h"
#include "render/ShaderProgramTable.h"
#include "tests/support/HeadlessGl.h"

namespace vantrel {
namespace {

bool buildOnce() {
    DemoGraph graph;
    ProgramBuildFailure failure;
    // The loading bar is drawn; presenting it is left out.
    if (!buildAllPrograms(graph, nullptr, failure)) {
        std::fprintf(stderr, "program %d does not build:\n%s\n", failure.program, failure.log);
        return false;
    }
    return true;
}

void BM_BuildAllPrograms(benchmark::State& state) {
    if (!test::useHeadlessGl(64, 27)) {
        state.SkipWithError("no headless OpenGL");
        return;
    }
    for (auto _ : state) {
        if (!buildOnce()) {
            state.SkipWithError("a program does not build");
            return;
        }
        glFinish();
    }
}
BENCHMARK(BM_BuildAllPrograms)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BuildAllProgramsAndUseEachOnce(benchmark::State& state) {
    if (!test::useHeadlessGl(64, 27)) {
        state.SkipWithError("no headless OpenGL");
        return;
    }
    for (auto _ : state) {
        if (!buildOnce()) {
            state.SkipWithError("a program does not build");
            return;
        }
        // 64 x 27 with two outputs: enough for the driver to compile each draw.
        RenderTarget target(64, 27, 2, false);
        target.begin();
        gl.glUseProgram(programName(0));
        glDrawArrays(GL_POINTS, 0, 16);
        gl.glUseProgram(programName(1));
        gl.glDispatchCompute(1, 1, 1);
        for (int32_t p = 2; p < ProgramCount; ++p) {
            gl.glUseProgram(programName(p));
            drawFullScreenTriangle();
        }
        gl.glUseProgram(0);
        target.end();
        glFinish();
    }
}
BENCHMARK(BM_BuildAllProgramsAndUseEachOnce)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace vantrel

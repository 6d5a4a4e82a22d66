#pragma once
// Where a program's stages lie in the stage table, for the tests and benchmarks that take
// one program's GLSL text.
#include <cstdint>

#include "render/ShaderProgramTable.h"

namespace vantrel::test {

// The stages lie program after program: program p's first stage follows the stages of
// programs 0 .. p - 1.
inline int32_t firstStageOf(int32_t program) {
    int32_t cursor = 0;
    for (int32_t p = 0; p < program; ++p) cursor += ProgramStageCounts[p];
    return cursor;
}

}  // namespace vantrel::test

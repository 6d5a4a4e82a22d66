#include "render/UniformSlotTable.h"

// The table's data is derived at build time from shaders/Programs.txt and the GLSL's
// layout(location = N) declarations (EmbedShaders.cmake writes ShaderTables.cpp).

namespace vantrel {

int32_t uniformSlotCount(int32_t program) {
    if (program < 0 || program >= ProgramCount) return 0;
    return UniformSlotTable::count[program];
}

UniformSlot uniformSlot(int32_t program, int32_t k) {
    return UniformSlotTable::slots[UniformSlotTable::start[program] + k];
}

}  // namespace vantrel

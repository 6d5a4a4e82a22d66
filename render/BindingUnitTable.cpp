#include "render/BindingUnitTable.h"

// The table's data is derived at build time from shaders/Programs.txt and the GLSL's
// layout(binding = N) declarations (EmbedShaders.cmake writes ShaderTables.cpp).

namespace vantrel {

int32_t bindingUnitCount(int32_t program) {
    if (program < 0 || program >= ProgramCount) return 0;
    return BindingUnitTable::count[program];
}

int32_t bindingUnit(int32_t program, int32_t k) {
    return BindingUnitTable::units[BindingUnitTable::start[program] + k];
}

}  // namespace vantrel

#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "render/UniformSlotTable.h"
#include "tools/shaders/ShaderAssembly.h"

namespace vantrel::shaders {

// What a program offers the project's inputs: its uniform slots (the layout(location = N)
// uniforms that carry a default, in declaration order over its stages) and its binding
// units (the layout(binding = N) declarations in order). Only declarations that start
// their line count; a location or unit declared again counts once. The build derives the
// embedded UniformSlotTable and BindingUnitTable by the same rule.
struct ProgramInterface {
    std::vector<UniformSlot> slots;
    std::vector<int32_t> units;
};

// False with `error` when a defaulted uniform has a type that float inputs cannot fill
// (anything but float, vec2, vec3 and vec4).
bool deriveProgramInterface(const std::vector<AssembledStage>& stages, ProgramInterface& out, std::string& error);

}  // namespace vantrel::shaders

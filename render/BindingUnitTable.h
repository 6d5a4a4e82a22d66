#pragma once
#include <cstdint>

#include "render/UniformSlotTable.h"

namespace vantrel {

// For every program, the ordered binding units that its node's texture, image and
// storage-buffer inputs take, one after the other: its `layout(binding = N)` declarations
// in order, derived from the GLSL at build time. Stored flat like the slot table.
struct BindingUnitTable {
    static const int32_t units[];
    static const int32_t count[ProgramCount];
    static const int32_t start[ProgramCount];
    static const int32_t total;
};

// Number of units of `program`, 0 outside 0..17.
int32_t bindingUnitCount(int32_t program);
// Unit k of `program`; both must be in range.
int32_t bindingUnit(int32_t program, int32_t k);

}  // namespace vantrel

#pragma once
#include <cstdint>

namespace vantrel {

constexpr int32_t ProgramCount = 18;

// One uniform that a program node's float inputs fill: `components` consecutive float
// inputs make one upload at `location`.
struct UniformSlot {
    int32_t location;
    int32_t components;  // 1..4
};

// For every program, the ordered slots that its node's float inputs fill, positionally.
// The slots of a program are exactly its `layout(location = N)` uniforms that carry a
// default in the source, in the order its stages declare them; that order is the
// contract with the project data. Derived from the GLSL at build time.
// Stored flat: program p owns entries start[p] .. start[p] + count[p] - 1.
struct UniformSlotTable {
    static const UniformSlot* const slots;
    static const int32_t count[ProgramCount];
    static const int32_t start[ProgramCount];
    static const int32_t total;
};

// Number of slots of `program`, 0 outside 0..17.
int32_t uniformSlotCount(int32_t program);
// Slot k of `program`; both must be in range.
UniformSlot uniformSlot(int32_t program, int32_t k);

}  // namespace vantrel

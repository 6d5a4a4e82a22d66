#include "render/BindingUnitTable.h"

namespace vantrel {

namespace {

constexpr int32_t UnitCounts[ProgramCount] = {1, 2, 3, 1, 3, 1, 1, 2, 1, 2, 2, 1, 1, 1, 1, 1, 1, 7};

constexpr int32_t startOf(int32_t program) {
    int32_t start = 0;
    for (int32_t p = 0; p < program; ++p) start += UnitCounts[p];
    return start;
}

}  // namespace

const int32_t BindingUnitTable::units[] = {
    0,                    // 0 scopes: scene
    0, 1,                 // 1 blue noise: bluenoiseSamplesA, bluenoiseSamplesB
    0, 1, 2,              // 2 ambient-occlusion filter: ssao, colors, normals
    0,                    // 3 first bokeh pass: pass0_input
    0, 1, 2,              // 4 second bokeh pass: input0, input1, particles
    1,                    // 5 lens dirt: bloom
    0,                    // 6 bloom blur: inColor
    0, 1,                 // 7 bloom composite: in_raw, in_glow
    0,                    // 8 motion blur: inColorDepth
    0, 1,                 // 9 ambient-occlusion apply: in0, in1
    0, 1,                 // 10 ambient occlusion: colors, normals
    0,                    // 11 grading: in0
    0, 0, 0, 0, 0,        // 12..16 scenes: in_bluenoise
    1, 2, 3, 4, 5, 6, 0,  // 17 temporal filter: the four ring frames, the current frame and its
                          // normals, then in_bluenoise
};

const int32_t BindingUnitTable::count[ProgramCount] = {
    UnitCounts[0],  UnitCounts[1],  UnitCounts[2],  UnitCounts[3],  UnitCounts[4],  UnitCounts[5],
    UnitCounts[6],  UnitCounts[7],  UnitCounts[8],  UnitCounts[9],  UnitCounts[10], UnitCounts[11],
    UnitCounts[12], UnitCounts[13], UnitCounts[14], UnitCounts[15], UnitCounts[16], UnitCounts[17]};

const int32_t BindingUnitTable::start[ProgramCount] = {
    startOf(0),  startOf(1),  startOf(2),  startOf(3),  startOf(4),  startOf(5),  startOf(6),  startOf(7),  startOf(8),
    startOf(9),  startOf(10), startOf(11), startOf(12), startOf(13), startOf(14), startOf(15), startOf(16), startOf(17)};

const int32_t BindingUnitTable::total = startOf(ProgramCount);

static_assert(sizeof(BindingUnitTable::units) / sizeof(int32_t) == startOf(ProgramCount),
              "the flat unit array holds exactly the counted units");

int32_t bindingUnitCount(int32_t program) {
    if (program < 0 || program >= ProgramCount) return 0;
    return BindingUnitTable::count[program];
}

int32_t bindingUnit(int32_t program, int32_t k) {
    return BindingUnitTable::units[BindingUnitTable::start[program] + k];
}

}  // namespace vantrel

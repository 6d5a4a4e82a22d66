#include "render/UniformSlotTable.h"

namespace vantrel {

namespace {

constexpr int32_t SlotCounts[ProgramCount] = {1, 1, 1, 4, 4, 16, 0, 3, 9, 2, 12, 16, 90, 85, 85, 89, 80, 1};

constexpr int32_t startOf(int32_t program) {
    int32_t start = 0;
    for (int32_t p = 0; p < program; ++p) start += SlotCounts[p];
    return start;
}

}  // namespace

// Names behind the locations are those of the programs' sources.
const UniformSlot UniformSlotTable::slots[] = {
    // 0 scopes: brightness
    {102, 1},
    // 1 blue noise: frameindex
    {200, 1},
    // 2 ambient-occlusion filter: main_shading_ssao_Strength
    {13, 1},
    // 3, 4 bokeh passes: bokeh_aperture, bokeh_focus, bokeh_maxSize, bokeh_fudgefactor
    {9, 1}, {10, 1}, {11, 1}, {12, 1},
    {9, 1}, {10, 1}, {11, 1}, {12, 1},
    // 5 lens dirt: cam_pos, cam_dir, cam_up, cam_fov, post_effects_vignette_naturalV,
    // post_mixer_dirt, post_mixer_sunFlare, post_mixer_bloom, post_mixer_sunAnalyticBloom,
    // post_mixer_sunOffscreenBrightness, sun_south, sun_tilt, sun_period, sun_color,
    // sun_strength, sun_sizeDegrees
    {1, 3}, {2, 3}, {3, 3}, {4, 1}, {820, 1}, {816, 1}, {814, 1}, {811, 1}, {819, 1}, {821, 1},
    {660, 1}, {661, 1}, {662, 1}, {663, 3}, {664, 1}, {667, 1},
    // 6 bloom blur: none
    // 7 bloom composite: bloom_amount, bloom_shape, bloom_color
    {202, 1}, {204, 1}, {205, 1},
    // 8 motion blur: camera, debugMode, motionBlurShutter, prevCam_pos, prevCam_dir, prevCam_up
    {1, 3}, {2, 3}, {3, 3}, {4, 1}, {991, 1}, {20, 1}, {11, 3}, {12, 3}, {13, 3},
    // 9 ambient-occlusion apply: main_shading_ssao_Falloff, main_shading_ssao_Strength
    {200, 1}, {201, 1},
    // 10 ambient occlusion: camera, main_marcher_drawDistance, main_marcher_orthoPerspective,
    // main_marcher_orthoFovDistance, main_shading_ssao_radius, _screenspaceRadius, _Strength,
    // _directions, _samples
    {1, 3}, {2, 3}, {3, 3}, {4, 1}, {15, 1}, {18, 1}, {19, 1}, {11, 1}, {12, 1}, {13, 1}, {17, 1}, {14, 1},
    // 11 grading: cg_global_lift, _gamma, _gain, _saturation, _vibrance, _exposure,
    // _liftSaturation, _gammaSaturation, _gainSaturation, cg_overlay_A, _B, _angle, _strength,
    // noiseAmount, vignette_offset, vignette_exponent
    {900, 3}, {901, 3}, {902, 3}, {903, 1}, {904, 1}, {905, 1}, {992, 1}, {993, 1}, {994, 1},
    {929, 3}, {930, 3}, {931, 1}, {932, 1}, {809, 1}, {807, 1}, {808, 1},

    // 12 bent chair.
    // Camera and pass: cam_pos, cam_dir, cam_up, cam_fov, clipwindow_corner1, clipwindow_corner2,
    // deferredPassIndexFloat, frameindex.
    {1, 3}, {2, 3}, {3, 3}, {4, 1}, {777, 2}, {778, 2}, {1023, 1}, {1020, 1},
    // Scene: the two bends (pos, angle, radius each), dark and light wood, bark.
    {217, 1}, {218, 1}, {219, 1}, {220, 1}, {221, 1}, {222, 1}, {214, 3}, {215, 4}, {211, 3}, {212, 4}, {216, 3},
    // Framework: debug, environment, marcher, shading, shadow, nebula, sky model, sun, test.
    {24, 1}, {32, 1}, {19, 1}, {27, 3}, {29, 1}, {30, 3}, {34, 1},
    {53, 1}, {10, 1}, {11, 1}, {12, 1}, {13, 1}, {14, 1}, {15, 1}, {25, 1}, {42, 1}, {43, 1}, {44, 1}, {45, 1}, {46, 1},
    {18, 1}, {26, 1}, {38, 1}, {39, 1}, {40, 1}, {35, 1}, {1010, 1}, {1011, 1},
    {20, 1}, {21, 1}, {22, 1}, {23, 1},
    {570, 1}, {571, 1}, {572, 1}, {573, 1}, {574, 3}, {575, 3}, {576, 3},
    {650, 3}, {651, 3}, {652, 3}, {653, 3}, {654, 3}, {655, 3}, {656, 3}, {657, 3}, {658, 3}, {659, 3}, {665, 1},
    {660, 1}, {661, 1}, {662, 1}, {663, 3}, {664, 1}, {667, 1},
    {200, 1}, {201, 3}, {202, 3}, {203, 1}, {204, 4}, {205, 3}, {206, 1}, {207, 1}, {208, 1}, {209, 1}, {210, 1},
    // Spot light: zzz_pos, zzz_color, zzz_intensity, zzz_angles.
    {993, 3}, {994, 3}, {995, 1}, {996, 3},

    // 13 scattered sticks: as 12 with holz_time in place of the bends.
    {1, 3}, {2, 3}, {3, 3}, {4, 1}, {777, 2}, {778, 2}, {1023, 1}, {1020, 1},
    {213, 1}, {214, 3}, {215, 4}, {211, 3}, {212, 4}, {216, 3},
    {24, 1}, {32, 1}, {19, 1}, {27, 3}, {29, 1}, {30, 3}, {34, 1},
    {53, 1}, {10, 1}, {11, 1}, {12, 1}, {13, 1}, {14, 1}, {15, 1}, {25, 1}, {42, 1}, {43, 1}, {44, 1}, {45, 1}, {46, 1},
    {18, 1}, {26, 1}, {38, 1}, {39, 1}, {40, 1}, {35, 1}, {1010, 1}, {1011, 1},
    {20, 1}, {21, 1}, {22, 1}, {23, 1},
    {570, 1}, {571, 1}, {572, 1}, {573, 1}, {574, 3}, {575, 3}, {576, 3},
    {650, 3}, {651, 3}, {652, 3}, {653, 3}, {654, 3}, {655, 3}, {656, 3}, {657, 3}, {658, 3}, {659, 3}, {665, 1},
    {660, 1}, {661, 1}, {662, 1}, {663, 3}, {664, 1}, {667, 1},
    {200, 1}, {201, 3}, {202, 3}, {203, 1}, {204, 4}, {205, 3}, {206, 1}, {207, 1}, {208, 1}, {209, 1}, {210, 1},
    {993, 3}, {994, 3}, {995, 1}, {996, 3},

    // 14 turned block: the same order as 13.
    {1, 3}, {2, 3}, {3, 3}, {4, 1}, {777, 2}, {778, 2}, {1023, 1}, {1020, 1},
    {213, 1}, {214, 3}, {215, 4}, {211, 3}, {212, 4}, {216, 3},
    {24, 1}, {32, 1}, {19, 1}, {27, 3}, {29, 1}, {30, 3}, {34, 1},
    {53, 1}, {10, 1}, {11, 1}, {12, 1}, {13, 1}, {14, 1}, {15, 1}, {25, 1}, {42, 1}, {43, 1}, {44, 1}, {45, 1}, {46, 1},
    {18, 1}, {26, 1}, {38, 1}, {39, 1}, {40, 1}, {35, 1}, {1010, 1}, {1011, 1},
    {20, 1}, {21, 1}, {22, 1}, {23, 1},
    {570, 1}, {571, 1}, {572, 1}, {573, 1}, {574, 3}, {575, 3}, {576, 3},
    {650, 3}, {651, 3}, {652, 3}, {653, 3}, {654, 3}, {655, 3}, {656, 3}, {657, 3}, {658, 3}, {659, 3}, {665, 1},
    {660, 1}, {661, 1}, {662, 1}, {663, 3}, {664, 1}, {667, 1},
    {200, 1}, {201, 3}, {202, 3}, {203, 1}, {204, 4}, {205, 3}, {206, 1}, {207, 1}, {208, 1}, {209, 1}, {210, 1},
    {993, 3}, {994, 3}, {995, 1}, {996, 3},

    // 15 tree trunk: holz_time, the tree (hoehe, rindenhoehe, doBark, rotation, both trunks'
    // dicke and neigung), wood and bark; no spot light.
    {1, 3}, {2, 3}, {3, 3}, {4, 1}, {777, 2}, {778, 2}, {1023, 1}, {1020, 1},
    {213, 1}, {217, 1}, {222, 1}, {223, 1}, {224, 1}, {218, 1}, {219, 1}, {220, 1}, {221, 1},
    {214, 3}, {215, 4}, {211, 3}, {212, 4}, {216, 3},
    {24, 1}, {32, 1}, {19, 1}, {27, 3}, {29, 1}, {30, 3}, {34, 1},
    {53, 1}, {10, 1}, {11, 1}, {12, 1}, {13, 1}, {14, 1}, {15, 1}, {25, 1}, {42, 1}, {43, 1}, {44, 1}, {45, 1}, {46, 1},
    {18, 1}, {26, 1}, {38, 1}, {39, 1}, {40, 1}, {35, 1}, {1010, 1}, {1011, 1},
    {20, 1}, {21, 1}, {22, 1}, {23, 1},
    {570, 1}, {571, 1}, {572, 1}, {573, 1}, {574, 3}, {575, 3}, {576, 3},
    {650, 3}, {651, 3}, {652, 3}, {653, 3}, {654, 3}, {655, 3}, {656, 3}, {657, 3}, {658, 3}, {659, 3}, {665, 1},
    {660, 1}, {661, 1}, {662, 1}, {663, 3}, {664, 1}, {667, 1},
    {200, 1}, {201, 3}, {202, 3}, {203, 1}, {204, 4}, {205, 3}, {206, 1}, {207, 1}, {208, 1}, {209, 1}, {210, 1},

    // 16 wave slats: holz_time and wood, no bark, no spot light.
    {1, 3}, {2, 3}, {3, 3}, {4, 1}, {777, 2}, {778, 2}, {1023, 1}, {1020, 1},
    {213, 1}, {214, 3}, {215, 4}, {211, 3}, {212, 4},
    {24, 1}, {32, 1}, {19, 1}, {27, 3}, {29, 1}, {30, 3}, {34, 1},
    {53, 1}, {10, 1}, {11, 1}, {12, 1}, {13, 1}, {14, 1}, {15, 1}, {25, 1}, {42, 1}, {43, 1}, {44, 1}, {45, 1}, {46, 1},
    {18, 1}, {26, 1}, {38, 1}, {39, 1}, {40, 1}, {35, 1}, {1010, 1}, {1011, 1},
    {20, 1}, {21, 1}, {22, 1}, {23, 1},
    {570, 1}, {571, 1}, {572, 1}, {573, 1}, {574, 3}, {575, 3}, {576, 3},
    {650, 3}, {651, 3}, {652, 3}, {653, 3}, {654, 3}, {655, 3}, {656, 3}, {657, 3}, {658, 3}, {659, 3}, {665, 1},
    {660, 1}, {661, 1}, {662, 1}, {663, 3}, {664, 1}, {667, 1},
    {200, 1}, {201, 3}, {202, 3}, {203, 1}, {204, 4}, {205, 3}, {206, 1}, {207, 1}, {208, 1}, {209, 1}, {210, 1},

    // 17 temporal filter: frameindex
    {300, 1},
};

const int32_t UniformSlotTable::count[ProgramCount] = {
    SlotCounts[0],  SlotCounts[1],  SlotCounts[2],  SlotCounts[3],  SlotCounts[4],  SlotCounts[5],
    SlotCounts[6],  SlotCounts[7],  SlotCounts[8],  SlotCounts[9],  SlotCounts[10], SlotCounts[11],
    SlotCounts[12], SlotCounts[13], SlotCounts[14], SlotCounts[15], SlotCounts[16], SlotCounts[17]};

const int32_t UniformSlotTable::start[ProgramCount] = {
    startOf(0),  startOf(1),  startOf(2),  startOf(3),  startOf(4),  startOf(5),  startOf(6),  startOf(7),  startOf(8),
    startOf(9),  startOf(10), startOf(11), startOf(12), startOf(13), startOf(14), startOf(15), startOf(16), startOf(17)};

const int32_t UniformSlotTable::total = startOf(ProgramCount);

static_assert(sizeof(UniformSlotTable::slots) / sizeof(UniformSlot) == startOf(ProgramCount),
              "the flat slot array holds exactly the counted slots");

int32_t uniformSlotCount(int32_t program) {
    if (program < 0 || program >= ProgramCount) return 0;
    return UniformSlotTable::count[program];
}

UniformSlot uniformSlot(int32_t program, int32_t k) {
    return UniformSlotTable::slots[UniformSlotTable::start[program] + k];
}

}  // namespace vantrel

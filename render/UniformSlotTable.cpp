#include "render/UniformSlotTable.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace vantrel {

namespace {

template <std::size_t... N>
constexpr auto join(const std::array<UniformSlot, N>&... blocks) {
    std::array<UniformSlot, (N + ... + 0)> out{};
    std::size_t at = 0;
    ((std::copy(blocks.begin(), blocks.end(), out.begin() + at), at += N), ...);
    return out;
}

// Names behind the locations are those of the programs' sources.

// Programs 0..11 and 17 each have slots of their own.
// 0 scopes: brightness
constexpr auto Scopes = std::to_array<UniformSlot>({{102, 1}});
// 1 blue noise: frameindex
constexpr auto BlueNoise = std::to_array<UniformSlot>({{200, 1}});
// 2 ambient-occlusion filter: main_shading_ssao_Strength
constexpr auto AmbientOcclusionFilter = std::to_array<UniformSlot>({{13, 1}});
// 3, 4 bokeh passes: bokeh_aperture, bokeh_focus, bokeh_maxSize, bokeh_fudgefactor
constexpr auto Bokeh = std::to_array<UniformSlot>({{9, 1}, {10, 1}, {11, 1}, {12, 1}});
// 5 lens dirt: cam_pos, cam_dir, cam_up, cam_fov, post_effects_vignette_naturalV,
// post_mixer_dirt, post_mixer_sunFlare, post_mixer_bloom, post_mixer_sunAnalyticBloom,
// post_mixer_sunOffscreenBrightness, sun_south, sun_tilt, sun_period, sun_color,
// sun_strength, sun_sizeDegrees
constexpr auto LensDirt = std::to_array<UniformSlot>({
    {1, 3}, {2, 3}, {3, 3}, {4, 1}, {820, 1}, {816, 1}, {814, 1}, {811, 1}, {819, 1}, {821, 1},
    {660, 1}, {661, 1}, {662, 1}, {663, 3}, {664, 1}, {667, 1},
});
// 6 bloom blur: none
constexpr std::array<UniformSlot, 0> BloomBlur{};
// 7 bloom composite: bloom_amount, bloom_shape, bloom_color
constexpr auto BloomComposite = std::to_array<UniformSlot>({{202, 1}, {204, 1}, {205, 1}});
// 8 motion blur: camera, debugMode, motionBlurShutter, prevCam_pos, prevCam_dir, prevCam_up
constexpr auto MotionBlur = std::to_array<UniformSlot>({
    {1, 3}, {2, 3}, {3, 3}, {4, 1}, {991, 1}, {20, 1}, {11, 3}, {12, 3}, {13, 3},
});
// 9 ambient-occlusion apply: main_shading_ssao_Falloff, main_shading_ssao_Strength
constexpr auto AmbientOcclusionApply = std::to_array<UniformSlot>({{200, 1}, {201, 1}});
// 10 ambient occlusion: camera, main_marcher_drawDistance, main_marcher_orthoPerspective,
// main_marcher_orthoFovDistance, main_shading_ssao_radius, _screenspaceRadius, _Strength,
// _directions, _samples
constexpr auto AmbientOcclusion = std::to_array<UniformSlot>({
    {1, 3}, {2, 3}, {3, 3}, {4, 1}, {15, 1}, {18, 1}, {19, 1}, {11, 1}, {12, 1}, {13, 1}, {17, 1}, {14, 1},
});
// 11 grading: cg_global_lift, _gamma, _gain, _saturation, _vibrance, _exposure,
// _liftSaturation, _gammaSaturation, _gainSaturation, cg_overlay_A, _B, _angle, _strength,
// noiseAmount, vignette_offset, vignette_exponent
constexpr auto Grading = std::to_array<UniformSlot>({
    {900, 3}, {901, 3}, {902, 3}, {903, 1}, {904, 1}, {905, 1}, {992, 1}, {993, 1}, {994, 1},
    {929, 3}, {930, 3}, {931, 1}, {932, 1}, {809, 1}, {807, 1}, {808, 1},
});
// 17 temporal filter: frameindex
constexpr auto TemporalFilter = std::to_array<UniformSlot>({{300, 1}});

// The scene programs 12..16 share blocks, in this order: camera and pass, the scene's own
// slots, the framework, sky and sun, the test family, and (12, 13, 14) the spot light.
// A uniform added to a shared block is written here once.

// Camera and pass: cam_pos, cam_dir, cam_up, cam_fov, clipwindow_corner1,
// clipwindow_corner2, deferredPassIndexFloat, frameindex.
constexpr auto CameraAndPass = std::to_array<UniformSlot>({
    {1, 3}, {2, 3}, {3, 3}, {4, 1}, {777, 2}, {778, 2}, {1023, 1}, {1020, 1},
});
// Framework: debug, environment, marcher, shading, shadow, nebula.
constexpr auto Framework = std::to_array<UniformSlot>({
    {24, 1}, {32, 1}, {19, 1}, {27, 3}, {29, 1}, {30, 3}, {34, 1},
    {53, 1}, {10, 1}, {11, 1}, {12, 1}, {13, 1}, {14, 1}, {15, 1}, {25, 1}, {42, 1}, {43, 1}, {44, 1}, {45, 1}, {46, 1},
    {18, 1}, {26, 1}, {38, 1}, {39, 1}, {40, 1}, {35, 1}, {1010, 1}, {1011, 1},
    {20, 1}, {21, 1}, {22, 1}, {23, 1},
    {570, 1}, {571, 1}, {572, 1}, {573, 1}, {574, 3}, {575, 3}, {576, 3},
});
// Sky model and sun.
constexpr auto SkyAndSun = std::to_array<UniformSlot>({
    {650, 3}, {651, 3}, {652, 3}, {653, 3}, {654, 3}, {655, 3}, {656, 3}, {657, 3}, {658, 3}, {659, 3}, {665, 1},
    {660, 1}, {661, 1}, {662, 1}, {663, 3}, {664, 1}, {667, 1},
});
// The framework's test family.
constexpr auto FrameworkTest = std::to_array<UniformSlot>({
    {200, 1}, {201, 3}, {202, 3}, {203, 1}, {204, 4}, {205, 3}, {206, 1}, {207, 1}, {208, 1}, {209, 1}, {210, 1},
});
// Spot light: zzz_pos, zzz_color, zzz_intensity, zzz_angles.
constexpr auto SpotLight = std::to_array<UniformSlot>({{993, 3}, {994, 3}, {995, 1}, {996, 3}});

// The scenes' own slots.
// 12 bent chair: the two bends (pos, angle, radius each), dark and light wood, bark.
constexpr auto BentChair = std::to_array<UniformSlot>({
    {217, 1}, {218, 1}, {219, 1}, {220, 1}, {221, 1}, {222, 1}, {214, 3}, {215, 4}, {211, 3}, {212, 4}, {216, 3},
});
// 13 scattered sticks, 14 turned block: holz_time, dark and light wood, bark.
constexpr auto TimeWoodAndBark = std::to_array<UniformSlot>({
    {213, 1}, {214, 3}, {215, 4}, {211, 3}, {212, 4}, {216, 3},
});
// 15 tree trunk: holz_time, the tree (hoehe, rindenhoehe, doBark, rotation, both trunks'
// dicke and neigung), wood and bark.
constexpr auto TreeTrunk = std::to_array<UniformSlot>({
    {213, 1}, {217, 1}, {222, 1}, {223, 1}, {224, 1}, {218, 1}, {219, 1}, {220, 1}, {221, 1},
    {214, 3}, {215, 4}, {211, 3}, {212, 4}, {216, 3},
});
// 16 wave slats: holz_time and wood, no bark.
constexpr auto WaveSlats = std::to_array<UniformSlot>({{213, 1}, {214, 3}, {215, 4}, {211, 3}, {212, 4}});

constexpr auto BentChairScene = join(CameraAndPass, BentChair, Framework, SkyAndSun, FrameworkTest, SpotLight);
constexpr auto ScatteredSticksScene =
    join(CameraAndPass, TimeWoodAndBark, Framework, SkyAndSun, FrameworkTest, SpotLight);
constexpr auto TurnedBlockScene = ScatteredSticksScene;
constexpr auto TreeTrunkScene = join(CameraAndPass, TreeTrunk, Framework, SkyAndSun, FrameworkTest);
constexpr auto WaveSlatsScene = join(CameraAndPass, WaveSlats, Framework, SkyAndSun, FrameworkTest);

constexpr auto AllSlots = join(Scopes, BlueNoise, AmbientOcclusionFilter, Bokeh, Bokeh, LensDirt, BloomBlur,
                               BloomComposite, MotionBlur, AmbientOcclusionApply, AmbientOcclusion, Grading,
                               BentChairScene, ScatteredSticksScene, TurnedBlockScene, TreeTrunkScene,
                               WaveSlatsScene, TemporalFilter);

constexpr int32_t SlotCounts[ProgramCount] = {
    int32_t(Scopes.size()),
    int32_t(BlueNoise.size()),
    int32_t(AmbientOcclusionFilter.size()),
    int32_t(Bokeh.size()),
    int32_t(Bokeh.size()),
    int32_t(LensDirt.size()),
    int32_t(BloomBlur.size()),
    int32_t(BloomComposite.size()),
    int32_t(MotionBlur.size()),
    int32_t(AmbientOcclusionApply.size()),
    int32_t(AmbientOcclusion.size()),
    int32_t(Grading.size()),
    int32_t(BentChairScene.size()),
    int32_t(ScatteredSticksScene.size()),
    int32_t(TurnedBlockScene.size()),
    int32_t(TreeTrunkScene.size()),
    int32_t(WaveSlatsScene.size()),
    int32_t(TemporalFilter.size()),
};

constexpr int32_t startOf(int32_t program) {
    int32_t start = 0;
    for (int32_t p = 0; p < program; ++p) start += SlotCounts[p];
    return start;
}

// The scene programs' slot counts their sources declare.
static_assert(BentChairScene.size() == 90 && ScatteredSticksScene.size() == 85 && TreeTrunkScene.size() == 89 &&
                  WaveSlatsScene.size() == 80,
              "scene blocks add up to the programs' slot counts");

}  // namespace

const UniformSlot* const UniformSlotTable::slots = AllSlots.data();

const int32_t UniformSlotTable::count[ProgramCount] = {
    SlotCounts[0],  SlotCounts[1],  SlotCounts[2],  SlotCounts[3],  SlotCounts[4],  SlotCounts[5],
    SlotCounts[6],  SlotCounts[7],  SlotCounts[8],  SlotCounts[9],  SlotCounts[10], SlotCounts[11],
    SlotCounts[12], SlotCounts[13], SlotCounts[14], SlotCounts[15], SlotCounts[16], SlotCounts[17]};

const int32_t UniformSlotTable::start[ProgramCount] = {
    startOf(0),  startOf(1),  startOf(2),  startOf(3),  startOf(4),  startOf(5),  startOf(6),  startOf(7),  startOf(8),
    startOf(9),  startOf(10), startOf(11), startOf(12), startOf(13), startOf(14), startOf(15), startOf(16), startOf(17)};

const int32_t UniformSlotTable::total = startOf(ProgramCount);

static_assert(AllSlots.size() == startOf(ProgramCount), "the flat slot array holds exactly the counted slots");

int32_t uniformSlotCount(int32_t program) {
    if (program < 0 || program >= ProgramCount) return 0;
    return UniformSlotTable::count[program];
}

UniformSlot uniformSlot(int32_t program, int32_t k) {
    return UniformSlotTable::slots[UniformSlotTable::start[program] + k];
}

}  // namespace vantrel

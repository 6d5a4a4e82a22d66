#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/Synthesizer.h"
#include "data/song/EmbeddedSong.h"
#include "tools/song/OfflineRender.h"
#include "tools/song/PatchBankLayout.h"

namespace vantrel::song {
namespace {

// The embedded song from its start to beat 12 (6.15 s): the pad and the bass enter at beat 4.
constexpr uint32_t Frames = 139264;

std::vector<double> renderEmbedded() {
    Synthesizer synthesizer(embeddedSong(), nullptr);
    std::vector<double> samples;
    EXPECT_TRUE(renderOffline(synthesizer, Frames, samples)) << synthesizer.patchBankError();
    return samples;
}

TEST(EmbeddedSong, RendersTheSameSamplesEveryTime) {
    const std::vector<double> first = renderEmbedded();
    const std::vector<double> second = renderEmbedded();
    ASSERT_EQ(first.size(), Frames * 2u);
    EXPECT_TRUE(first == second) << "two renders of one song differ";

    double peak = 0;
    for (double v : first) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.05) << "the song is audible";
    EXPECT_LT(peak, 1.0) << "and does not clip";
    // Before the first note at beat 4 (tick 707, frame 90,496) only the effects' 2^-32
    // offsets against denormals: below -100 dBFS.
    double early = 0;
    for (size_t i = 0; i < 707 * 128 * 2; ++i) early = std::max(early, std::fabs(first[i]));
    EXPECT_LT(early, 1e-5);
}

// The demonstration song plays every module kind and effect the production's own song will
// need, with the multiband compressor alone on the master.
TEST(EmbeddedSong, UsesTheModulesAndEffectsTheProductionNeeds) {
    const SongData& song = embeddedSong();
    PatchBankRecords records;
    std::string error;
    ASSERT_TRUE(readPatchBank(std::vector<uint8_t>(song.patchBank, song.patchBank + song.patchBankSize), records, error))
        << error;
    bool kinds[16] = {}, effects[8] = {};
    for (const StripRecord& s : records.instruments) {
        for (int m = 0; m < 16; ++m) kinds[s.modules[16 * m] & 0x0F] = true;
        for (const EffectSlot& e : s.effects) effects[e.type & 7] = true;
    }
    for (const StripRecord& s : records.buses) {
        for (const EffectSlot& e : s.effects) effects[e.type & 7] = true;
    }
    // Oscillator, resonant filter, swept sine, clipper, envelope, saturator, state-variable filter.
    for (int kind : {1, 2, 3, 4, 7, 8, 9}) EXPECT_TRUE(kinds[kind]) << "module kind " << kind;
    // Delay, distortion, flanger, equalizer, multiband saturator.
    for (int type : {0, 2, 4, 5, 7}) EXPECT_TRUE(effects[type]) << "effect type " << type;
    ASSERT_EQ(records.master.effects.size(), 1u);
    EXPECT_EQ(records.master.effects[0].type, 1) << "multiband compressor";
}

}  // namespace
}  // namespace vantrel::song

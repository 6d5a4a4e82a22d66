#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/Synthesizer.h"
#include "data/song/EmbeddedSong.h"
#include "tools/song/OfflineRender.h"
#include "tools/song/PatchBankLayout.h"

namespace vantrel::song {
namespace {

// The embedded song from its start to beat 12 (6.15 s): the pads from beat 0, mallets and a
// sub bass from beat 16.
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
    // The first chord is struck in tick 0 and swells with the pad's attack: its first block
    // is nearly silent, its first beat (22,615 frames) already heard.
    double firstBlock = 0, firstBeat = 0;
    for (size_t i = 0; i < 128 * 2; ++i) firstBlock = std::max(firstBlock, std::fabs(first[i]));
    for (size_t i = 0; i < 22615 * 2; ++i) firstBeat = std::max(firstBeat, std::fabs(first[i]));
    EXPECT_LT(firstBlock, 1e-3);
    EXPECT_GT(firstBeat, 1e-2);
}

// The song plays every module kind and effect the production's own song needs, with the
// multiband compressor first on the master.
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
    bool masterEffects[8] = {};
    for (const EffectSlot& e : records.master.effects) masterEffects[e.type & 7] = true;
    // Oscillator, resonant filter, swept sine, clipper, LFO, envelope, saturator,
    // state-variable filter, velocity, wavetable sequence.
    for (int kind : {1, 2, 3, 4, 6, 7, 8, 9, 11, 12}) EXPECT_TRUE(kinds[kind]) << "module kind " << kind;
    // Delay, distortion, flanger, equalizer, multiband delay on instruments and buses; the multiband
    // saturator there or on the master.
    for (int type : {0, 2, 4, 5, 6}) EXPECT_TRUE(effects[type]) << "effect type " << type;
    EXPECT_TRUE(effects[7] || masterEffects[7]) << "multiband saturator";
    ASSERT_GE(records.master.effects.size(), 1u);
    EXPECT_EQ(records.master.effects[0].type, 1) << "multiband compressor";
}

}  // namespace
}  // namespace vantrel::song

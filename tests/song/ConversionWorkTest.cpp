#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/song/SoundFontFixture.h"
#include "tools/song/DlsWriter.h"
#include "tools/song/GeneralMidiConversion.h"
#include "tools/song/SoundFontReader.h"

namespace vantrel::song {
namespace {

using namespace sf2_fixture;

// Program 0 of `presetZones` zones that all name one instrument of `instrumentZones`
// zones on one sample. With `emptyGlobalRange` the instrument's global zone sets the key
// range 90..10, which no key is in, so every pair is visited and none is kept.
Bank pairingBank(int presetZones, int instrumentZones, bool emptyGlobalRange) {
    Bank b;
    b.samples.push_back({"sine", sinePoints(50, 4), 0, 0, 22050, 60, 0, 1});
    Instrument wide{"wide", {}};
    if (emptyGlobalRange) wide.zones.push_back({range(KeyRange, 90, 10)});
    for (int i = 0; i < instrumentZones; ++i) wide.zones.push_back({{SampleIdOp, 0}});
    b.instruments.push_back(wide);
    Preset many{"Many", 0, 0, {}};
    for (int i = 0; i < presetZones; ++i) many.zones.push_back({{InstrumentOp, 0}});
    b.presets.push_back(many);
    return b;
}

TEST(GeneralMidiConversion, WorkIsCountedForEveryZonePairAndBoundedByTheSoundFontsSize) {
    struct Row {
        int presetZones, instrumentZones;
        bool emptyGlobalRange;
        bool converts;
        uint64_t work;  // units spent, worked out below
        const char* why;
    };
    // Limit = 4,194,304 + 256 x zones in the file (preset zones + instrument zones + one
    // global zone where there is one).
    const Row rows[] = {
        // 2000 x 2000 = 4,000,000 pairs, none kept; limit 4,194,304 + 256 x 4001 = 5,218,560.
        {2000, 2000, true, true, 4'000'000, "many empty pairs within the limit: converts, program 0 silent"},
        // 3000 x 3000 = 9,000,000 pairs; limit 4,194,304 + 256 x 6001 = 5,730,560: the loop
        // stops at the first unit past it.
        {3000, 3000, true, false, 5'730'561, "empty pairs past the limit: refused when it is passed"},
        // 1 pair kept; its keys 0..127 cost 128 more: 1 + 128.
        {1, 1, false, true, 129, "one sounding zone"},
        // 40 x 40 = 1600 pairs, all kept (16384 zones at most): 1600 + 128 x 1600 = 206,400.
        {40, 40, false, true, 206'400, "stacked zones: every key weighs every zone"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const Bank bank = pairingBank(row.presetZones, row.instrumentZones, row.emptyGlobalRange);
        std::vector<Diagnostic> findings;
        SoundFont font;
        ASSERT_TRUE(readSoundFont(soundFontFile(bank), font, findings));
        DlsBank dls;
        ConversionStats stats;
        EXPECT_EQ(convertGeneralMidi(font, dls, stats, findings), row.converts);
        EXPECT_EQ(stats.work, row.work);
        bool refusedForWork = false;
        for (const Diagnostic& d : findings) refusedForWork = refusedForWork || d.message.find("pair their zones") != std::string::npos;
        EXPECT_EQ(refusedForWork, !row.converts);
    }
}

TEST(DlsWriter, TheFileIsAllocatedOnceForItsWholeSize) {
    struct Row {
        int waves;
        int points;
    };
    const Row rows[] = {{0, 0}, {1, 1}, {3, 1001}, {40, 20'000}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.waves);
        DlsBank bank;
        bank.name = "bounds";
        for (int w = 0; w < row.waves; ++w) {
            DlsWave wave;
            wave.name = "wave " + std::to_string(w);
            wave.samples.assign(static_cast<size_t>(row.points + w), static_cast<int16_t>(w));
            bank.waves.push_back(wave);
            DlsInstrument ins;
            ins.program = static_cast<uint32_t>(w);
            ins.regions.push_back({});
            ins.regions.back().wave = static_cast<uint32_t>(w);
            bank.instruments.push_back(ins);
        }
        const std::vector<uint8_t> file = dlsFileBytes(bank);
        // Reserved once and never grown: the capacity is the bound, not a doubling.
        EXPECT_LE(file.size(), file.capacity());
        EXPECT_LT(file.capacity(), file.size() + 512 + 256 * size_t(row.waves)) << "a tight bound, not a guess";
    }
}

}  // namespace
}  // namespace vantrel::song

/*
 * Tests BlockMixer's routing through instrument strips, buses and the master. Each test builds a
 * patch bank with PatchBankBuilder, parses it, triggers notes and reads the first stereo frame of
 * a mixed block. Every instrument plays a constant (0.5, 0). Each expectation multiplies that
 * constant by hand through the strip's width, pan and volume, its sends and effect chain, and
 * finally the master stage's pan gains mL and mR. The Mixer helper owns the context, the strips
 * and the mixer shared by its calls: play() must come before blocks carry sound, and settled()
 * discards one block so the attack is over.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "SynthFixtures.h"
#include "audio/BlockMixer.h"
#include "audio/PatchBank.h"

namespace vantrel {
namespace {

using testing::PatchBankBuilder;

// Equal-power pan gains at byte 127: left is sqrt((255 - 127)/255) and right is sqrt(127/255). The
// default master pan therefore scales every test's output by these factors.
const double mL = std::sqrt(128.0 / 255), mR = std::sqrt(127.0 / 255);  // the master's pan 127
// The pan tables round their arguments to single precision: agreement to about 1e-7.
constexpr double kPanTolerance = 1e-7;

// Instruments whose voices give a constant (0.5, 0): wavetable 0 holds 64/128, played
// at unity gain hard left.
PatchBankBuilder constantSong(int instruments, int buses = 0) {
    PatchBankBuilder b;
    b.withWavetables = true;
    for (auto& v : b.wavetables[0]) v = 64;
    b.instruments.resize(instruments);
    // Module 0 of every instrument plays wavetable 0, so all instruments built here sound the same
    // constant.
    for (auto& s : b.instruments) PatchBankBuilder::setModule(s, 0, 12, {0, 0, 127, 0});
    // With buses left at 0, every send has no target unless a test asks for buses.
    b.buses.resize(buses);
    return b;
}

struct Mixer {
    SynthContext context;
    MixerStrips strips;
    BlockMixer mixer;
    double out[256];

    // Builds the bank bytes and parses them straight into the strips and wavetables the mixer
    // reads. EXPECT rather than ASSERT lets a parse failure report error.text while the test goes
    // on.
    explicit Mixer(const PatchBankBuilder& b) {
        const auto bytes = b.build();
        PatchBankError error;
        EXPECT_GE(parsePatchBank(bytes.data(), static_cast<uint32_t>(bytes.size()), strips, context.Wavetables, error), 0)
            << error.text;
    }
    // A MIDI note-on (status 0x90) for note 60 at velocity 127 on the given channel. It reaches
    // only instruments listening on that channel.
    void play(int channel = 0) { dispatchMessage(context, strips, {channel, 0x90, 60, 127}); }
    // The first frame of the next block.
    Stereo block() {
        // out[0] and out[1] are read as the left and right of the first frame.
        mixer.mixBlock(context, strips, out);
        return {out[0], out[1]};
    }
    // The first frame once the attack (22 samples) is over.
    Stereo settled() {
        // The first block still holds the attack, so only the second block's first frame is at
        // full level.
        block();
        return block();
    }
};

TEST(Mixer, StripStageAppliesVolumePanAndWidth) {
    const double v = 0.5;
    struct Row {
        int volume, pan, width;
        double l, r;
        const char* why;
    } rows[] = {
        {255, 127, 255, std::sqrt(128.0 / 255) * v * mL, 0.0, "no effects: only the stage's pan"},
        {255, 255, 255, 0.0, 0.0, "pan 255 silences the left; width 255 keeps right empty"},
        {255, 255, 0, 0.0, 0.5 * v * mR, "width 0: each side gets half the sum"},
        {255, 0, 0, 0.5 * v * mL, 0.0, "pan 0 silences the right"},
        {255, 127, 128, std::sqrt(128.0 / 255) * (0.5 + 64.0 / 255) * v * mL,
         std::sqrt(127.0 / 255) * (0.5 - 64.0 / 255) * v * mR, "width 128 leaks a quarter across"},
        {51, 0, 255, 0.2 * v * mL, 0.0, "volume 51 is 0.2"},
        {0, 127, 255, 0.0, 0.0, "volume 0 silences"},
    };
    // The rows show width mixing the sides before pan scales them: each side keeps 0.5 + w/510 of
    // itself and takes 0.5 - w/510 of the other. Width 0 splits (0.5, 0) into (0.25, 0.25), then
    // pan 255 (right gain 1) leaves 0.25 on the right only, times mR.
    for (const Row& r : rows) {
        auto b = constantSong(1);
        b.instruments[0].volume = static_cast<uint8_t>(r.volume);
        b.instruments[0].pan = static_cast<uint8_t>(r.pan);
        b.instruments[0].width = static_cast<uint8_t>(r.width);
        // A fresh Mixer per row, so no voice or effect state carries over between rows.
        Mixer m(b);
        m.play();
        const Stereo x = m.settled();
        EXPECT_NEAR(x.l, r.l, kPanTolerance) << r.why;
        EXPECT_NEAR(x.r, r.r, kPanTolerance) << r.why;
    }
}

TEST(Mixer, SendsFeedBusesAfterTheStripStage) {
    const double v = 0.5 * std::sqrt(128.0 / 255);  // the instrument's stage output, left
    struct Row {
        int volume, busOnly, send0, send5, buses;
        double l;
        const char* why;
    } rows[] = {
        {255, 0, 0, 0, 1, v * mL, "no send: direct only"},
        {255, 0, 128, 0, 1, (v + 128.0 / 255 * v * std::sqrt(128.0 / 255)) * mL, "direct plus the bus"},
        {255, 1, 128, 0, 1, 128.0 / 255 * v * std::sqrt(128.0 / 255) * mL, "busOnly: the bus only"},
        {0, 0, 255, 0, 1, 0.0, "volume 0 silences the sends too"},
        {255, 1, 0, 0, 1, 0.0, "busOnly without sends is inaudible"},
        {255, 0, 0, 255, 1, v * mL, "a send to a bus that does not exist is ignored"},
        {255, 0, 255, 0, 0, v * mL, "with no buses every send is ignored"},
    };
    // A send feeds the bus send/255 of the strip's stage output. The bus then applies its own
    // default pan 127, hence the second sqrt(128/255), before the master stage. busOnly drops the
    // direct path, and send 5 has no bus to reach when only one bus exists.
    for (const Row& r : rows) {
        auto b = constantSong(1, r.buses);
        b.instruments[0].volume = static_cast<uint8_t>(r.volume);
        b.instruments[0].busOnly = static_cast<uint8_t>(r.busOnly);
        b.instruments[0].sends[0] = static_cast<uint8_t>(r.send0);
        b.instruments[0].sends[5] = static_cast<uint8_t>(r.send5);
        Mixer m(b);
        m.play();
        // Only the left output is checked because the instrument's signal is hard left.
        EXPECT_NEAR(m.settled().l, r.l, kPanTolerance) << r.why;
    }
}

// Both the instrument and bus 0 are busOnly, so sound can reach the master only if bus 0's send to
// bus 1 were honoured. Exact silence shows it is not.
TEST(Mixer, BusesDoNotFeedOtherBuses) {
    auto b = constantSong(1, 2);
    b.instruments[0].busOnly = 1;
    b.instruments[0].sends[0] = 255;
    b.buses[0].busOnly = 1;     // bus 0 reaches the master only through its sends...
    b.buses[0].sends[1] = 255;  // ...which buses ignore
    Mixer m(b);
    m.play();
    EXPECT_EQ(m.settled().l, 0.0);
}

TEST(Mixer, BusOnlyStripStillRunsItsEffects) {
    auto b = constantSong(1);
    b.instruments[0].busOnly = 1;
    // A 689-frame delay, wet only: its line fills while the strip is inaudible.
    b.instruments[0].effects.push_back({0, {{0, 255}, {2, 0}, {3, 0}}});
    Mixer m(b);
    m.play();
    // Eight silent blocks give the note time to enter the delay line while the strip sends nothing
    // on.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(m.block().l, 0.0);
    // Clearing the flag on the parsed strip takes effect at the next block without rebuilding.
    // That block's delayed output can only come from processing done while the strip was silent.
    m.strips.instruments[0]->busOnly = false;
    EXPECT_NEAR(m.block().l, 0.5 * std::sqrt(128.0 / 255) * mL, kPanTolerance) << "the echo of what played unheard";
}

TEST(Mixer, ChainRunsEffectsInOrderWhateverTheirCount) {
    // Distortion as a gain with a ±1 clamp: x10.18 then x0.1 differs from x0.1 then x10.18.
    const PatchBankBuilder::Effect up{2, {{0, 255}, {2, 127}, {3, 255}}};
    const PatchBankBuilder::Effect down{2, {{0, 0}, {2, 127}, {3, 255}}};
    const PatchBankBuilder::Effect copy{8, {}};
    // g = 10^(128/127) is the up effect's gain. With up then down, 0.5 x 10.18 clamps to 1 and
    // then scales to 0.1. With down then up, 0.05 x 10.18 = 0.509 never reaches the clamp. The
    // order is therefore visible in the result.
    const double g = std::pow(10.0, 128.0 / 127), v = 0.5, stage = std::sqrt(128.0 / 255) * mL;
    struct Row {
        std::vector<PatchBankBuilder::Effect> chain;
        double l;
        const char* why;
    } rows[] = {
        {{}, v, "no effects"},
        {{down}, 0.1 * v, "one effect"},
        {{up, down}, 0.1, "two: clamp first, then scale"},
        {{down, up}, 0.1 * v * g, "two, reversed"},
        {{up, copy, down}, 0.1, "three: the last writes work buffer 2 and is copied"},
        {{copy, down, copy, up}, 0.1 * v * g, "four"},
        {{down, copy, copy, copy, up}, 0.1 * v * g, "five"},
    };
    for (const Row& r : rows) {
        auto b = constantSong(1);
        b.instruments[0].effects = r.chain;
        Mixer m(b);
        m.play();
        // stage carries the instrument's pan 127 and the master's left gain, common to every row.
        EXPECT_NEAR(m.settled().l, r.l * stage, kPanTolerance) << r.why;
    }
}

// The second instrument listens on channel 1, so play(0) and play(1) each start one instrument and
// the master receives 2 x inst.
TEST(Mixer, MasterChainAndStageWriteTheOutput) {
    auto b = constantSong(2);
    b.instruments[1].channel = 1;
    b.master.volume = 128;
    b.master.pan = 0;
    b.master.effects.push_back({2, {{0, 0}, {2, 127}, {3, 255}}});  // x0.1
    Mixer m(b);
    m.play(0);
    m.play(1);
    const double inst = 0.5 * std::sqrt(128.0 / 255);
    // Master pan 0 gives a left gain of sqrt(255/255) = 1, so no mL factor appears. The master's
    // volume 128/255 and its x0.1 effect do.
    EXPECT_NEAR(m.settled().l, 128.0 / 255 * 0.1 * 2 * inst, kPanTolerance) << "both instruments summed";
    // Pan 0 leaves the right side at exactly zero.
    EXPECT_EQ(m.out[1], 0.0);
}

// No note is played, so every sample of four whole blocks must be exactly zero. ASSERT stops at
// the first that is not.
TEST(Mixer, StripsWithoutVoicesRenderSilence) {
    Mixer m(constantSong(3, 2));
    for (int i = 0; i < 4; ++i) {
        m.block();
        for (double v : m.out) ASSERT_EQ(v, 0.0);
    }
}

}  // namespace
}  // namespace vantrel

/*
 * Checks parsePatchBank against blocks written byte by byte by PatchBankBuilder. Each test builds
 * a block, possibly damages it, and parses it through Parsed, which keeps the strips, the
 * wavetables, the return value and the error text. The tests cover where each record lands, the
 * wavetable tail, the bus count byte, the magic, truncation at every length, and the bounds on
 * lane targets. A Parsed can parse a second block into the same strips and tables, so a test can
 * see what a rejected parse leaves in place.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "SynthFixtures.h"
#include "audio/PatchBank.h"

namespace vantrel {
namespace {

using testing::PatchBankBuilder;

// Owns everything the parser writes into; the context only supplies the Wavetables array.
struct Parsed {
    SynthContext context;
    MixerStrips strips;
    PatchBankError error;
    int bytes = 0;

    explicit Parsed(const std::vector<uint8_t>& block) { parse(block); }
    void parse(const std::vector<uint8_t>& block) {
        // bytes is the count the parser consumed, or -1 when it rejects the block.
        bytes = parsePatchBank(block.data(), static_cast<uint32_t>(block.size()), strips, context.Wavetables, error);
    }
};

TEST(PatchBank, RecordsLandInTheirFields) {
    PatchBankBuilder b;
    b.instruments.resize(2);
    auto& a = b.instruments[0];
    // The commas chain the assignments into one statement.
    a.volume = 11, a.pan = 22, a.busOnly = 1, a.channel = 5, a.width = 33;
    a.sends[0] = 44, a.sends[15] = 55;
    const uint8_t envelope[5] = {1, 2, 3, 4, 12};  // attack, decay, release, sustain, bend range
    std::memcpy(a.envelope, envelope, 5);
    for (int i = 0; i < 256; ++i) a.modules[i] = static_cast<uint8_t>(i * 7);
    // Effects are {type, {index, value}}; lanes are {lane, block, min, max, offset}, where block 0
    // is the module bytes and block k is the k-th effect, so {0, 2, 5, 6, 0} targets parameter 0
    // of effects[1].
    a.effects = {{4, {{0, 9}, {4095, 10}}}, {200, {{1, 77}}}};
    a.lanes = {{0, 0, 3, 4, 255}, {0, 2, 5, 6, 0}, {15, 1, 7, 8, 4095}};
    auto& k = b.instruments[1];
    k.keyRange = true, k.keyLow = 36, k.keyHigh = 48, k.channel = 127;
    b.buses.resize(3);
    b.buses[2].volume = 99;
    b.buses[2].effects = {{5, {{8, 127}}}};
    b.master.channel = 15;
    // Lane 3, block 1, offset 8: expected below as parameter 8 of the master's first effect.
    b.master.lanes = {{3, 0 + 1, 0, 255, 8}};
    b.master.effects = {{1, {}}};
    b.withWavetables = true;
    // Table bytes are signed and parsed as v / 128, so -128 gives -1.0, 127 gives 127/128, 64
    // gives 0.5, and an unset byte gives 0.
    b.wavetables[0][0] = -128;
    b.wavetables[15][511] = 127;
    b.wavetables[7][3] = 64;
    const auto block = b.build();

    Parsed p(block);
    // A full parse consumes every byte, the wavetable tail included.
    ASSERT_EQ(p.bytes, static_cast<int>(block.size())) << p.error.text;
    ASSERT_EQ(p.strips.instruments.size(), 2u);
    const MixerStrip& s = *p.strips.instruments[0];
    EXPECT_EQ(s.volume, 11);
    EXPECT_EQ(s.pan, 22);
    EXPECT_TRUE(s.busOnly);
    EXPECT_EQ(s.channel, 5);
    // Without the key range flag in the channel byte, no key bytes are stored and the strip covers
    // keys 0 to 127.
    EXPECT_EQ(s.keyLow, 0) << "no key range: the full keyboard";
    EXPECT_EQ(s.keyHigh, 127);
    EXPECT_EQ(s.width, 33);
    EXPECT_EQ(s.sends[0], 44);
    EXPECT_EQ(s.sends[15], 55);
    const VoiceBank& bank = *s.voiceBank;
    EXPECT_EQ(bank.attack, 1);
    EXPECT_EQ(bank.decay, 2);
    EXPECT_EQ(bank.release, 3);
    EXPECT_EQ(bank.sustain, 4);
    EXPECT_EQ(bank.bendRange, 12);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(bank.moduleBytes[i], static_cast<uint8_t>(i * 7));
    ASSERT_EQ(s.effects.size(), 2u);
    EXPECT_EQ(s.effects[0]->type, 4);
    EXPECT_EQ(s.effects[0]->parameters[0], 9);
    EXPECT_EQ(s.effects[0]->parameters[4095], 10);
    EXPECT_TRUE(s.effects[0]->state) << "a flanger gets its state at parse time";
    EXPECT_EQ(s.effects[1]->type, 200);
    EXPECT_FALSE(s.effects[1]->state) << "unknown types have none";
    ASSERT_EQ(s.lanes[0].size(), 2u);
    // Lane targets are pointers into the strip's own storage: block 0, offset 255 becomes
    // moduleBytes + 255.
    EXPECT_EQ(s.lanes[0][0].target, bank.moduleBytes + 255);
    EXPECT_EQ(s.lanes[0][0].min, 3);
    EXPECT_EQ(s.lanes[0][0].max, 4);
    EXPECT_EQ(s.lanes[0][1].target, s.effects[1]->parameters + 0);
    ASSERT_EQ(s.lanes[15].size(), 1u);
    EXPECT_EQ(s.lanes[15][0].target, s.effects[0]->parameters + 4095);

    const MixerStrip& keyed = *p.strips.instruments[1];
    EXPECT_EQ(keyed.channel, 127);
    EXPECT_EQ(keyed.keyLow, 36);
    EXPECT_EQ(keyed.keyHigh, 48);

    EXPECT_EQ(p.strips.busCount, 3);
    EXPECT_EQ(p.strips.buses[2].volume, 99);
    // Buses are written without envelope or module bytes and get no voice bank.
    EXPECT_FALSE(p.strips.buses[2].voiceBank);
    EXPECT_EQ(p.strips.buses[2].effects[0]->parameters[8], 127);
    EXPECT_EQ(p.strips.master.channel, 15);
    ASSERT_EQ(p.strips.master.lanes[3].size(), 1u);
    EXPECT_EQ(p.strips.master.lanes[3][0].target, p.strips.master.effects[0]->parameters + 8);

    EXPECT_EQ(p.context.Wavetables[0][0], -1.0);
    EXPECT_EQ(p.context.Wavetables[15][511], 127.0 / 128);
    EXPECT_EQ(p.context.Wavetables[7][3], 0.5);
    EXPECT_EQ(p.context.Wavetables[7][4], 0.0);
}

// The tail is 16 tables of 512 bytes, 8192 in all; anything shorter is left unread.
TEST(PatchBank, WavetablesNeedAFullTail) {
    PatchBankBuilder b;
    b.withWavetables = true;
    for (auto& t : b.wavetables)
        for (auto& v : t) v = 32;
    auto block = b.build();
    // records is where the master's record ends.
    const int records = static_cast<int>(block.size()) - 8192;
    block.pop_back();  // 8191 bytes remain after the master
    Parsed p(block);
    // The tables stay at zero, so a short tail writes nothing.
    EXPECT_EQ(p.bytes, records) << "the short tail is not consumed";
    for (auto& t : p.context.Wavetables)
        for (double v : t) ASSERT_EQ(v, 0.0);

    // With the byte restored and one more, 32 / 128 reads as 0.25 and the extra byte is not
    // counted.
    block.push_back(32);
    block.push_back(99);  // one byte more than the tables: left unread
    p.parse(block);
    EXPECT_EQ(p.bytes, records + 8192);
    EXPECT_EQ(p.context.Wavetables[3][100], 0.25);
}

TEST(PatchBank, HighBitsOfTheBusCountAreIgnored) {
    PatchBankBuilder b;
    b.buses.resize(2);
    auto block = b.build();
    // Byte 3 is the bus count: 2 | 0xF0 = 0xF2 still parses as 2 buses.
    block[3] |= 0xF0;
    Parsed p(block);
    EXPECT_EQ(p.bytes, static_cast<int>(block.size()));
    EXPECT_EQ(p.strips.busCount, 2);
}

TEST(PatchBank, WrongMagicCreatesNothing) {
    PatchBankBuilder good;
    good.instruments.resize(1);
    // Each magic differs from "MZ" only in case or order.
    for (const char* magic : {"MX", "mz", "ZM"}) {
        auto block = good.build();
        block[0] = static_cast<uint8_t>(magic[0]);
        block[1] = static_cast<uint8_t>(magic[1]);
        // The good block is parsed first, so the failing parse runs on strips that already exist.
        Parsed p(good.build());
        ASSERT_EQ(p.strips.instruments.size(), 1u);
        p.parse(block);
        EXPECT_EQ(p.bytes, -1) << magic;
        EXPECT_EQ(p.strips.instruments.size(), 1u) << "the earlier strips stay";
        EXPECT_NE(std::string(p.error.text).find("\"MZ\""), std::string::npos) << p.error.text;
    }
    // A single byte is too short to hold the magic.
    Parsed empty(std::vector<uint8_t>{'M'});
    EXPECT_EQ(empty.bytes, -1);
}

// Every cut of a block short of its end is a truncated record, never a read past it.
TEST(PatchBank, EveryTruncationIsRejected) {
    // Key ranges, effects and lanes on instruments, bus and master put a cut inside each kind of
    // record.
    PatchBankBuilder b;
    b.instruments.resize(2);
    b.instruments[1].keyRange = true;
    b.instruments[0].effects = {{2, {}}};
    b.instruments[0].lanes = {{4, 0, 1, 2, 3}, {9, 1, 1, 2, 3}};
    b.buses.resize(1);
    b.buses[0].effects = {{2, {}}};
    b.master.lanes = {{0, 1, 0, 0, 0}};
    b.master.effects = {{3, {}}};
    const auto full = b.build();
    for (size_t n = 0; n < full.size(); ++n) {
        // A copy of exactly n bytes, so a read past it would leave the allocation.
        const std::vector<uint8_t> cut(full.begin(), full.begin() + n);
        Parsed p(cut);
        ASSERT_EQ(p.bytes, -1) << "cut at " << n;
        // Cuts inside the four header bytes only have to fail; from 4 bytes on, the message must
        // say truncated.
        if (n >= 4) {
            ASSERT_NE(std::string(p.error.text).find("truncated"), std::string::npos) << p.error.text;
        }
    }
    Parsed p(full);
    EXPECT_EQ(p.bytes, static_cast<int>(full.size()));
}

// Module bytes take offsets 0 to 255 and need a voice bank, which only instruments have.
// Parameters take offsets 0 to 4095, and the block index may not exceed the strip's effect count.
TEST(PatchBank, LaneTargetsMustStayInsideTheirBlock) {
    struct Row {
        bool instrument;
        int effects;
        uint8_t block;
        int16_t offset;
        bool accepted;
        const char* why;
    } rows[] = {
        {true, 0, 0, 0, true, "first module byte"},
        {true, 0, 0, 255, true, "last module byte"},
        {true, 0, 0, 256, false, "past the module bytes"},
        {true, 0, 0, -1, false, "before the module bytes"},
        {true, 1, 1, 4095, true, "last parameter of effect 1"},
        {true, 1, 1, 4096, false, "past the parameters"},
        {true, 1, 1, -300, false, "a negative parameter offset"},
        {true, 1, 2, 0, false, "an effect the strip does not have"},
        {true, 0, 1, 0, false, "no effects at all"},
        {false, 2, 2, 7, true, "the master's second effect"},
        {false, 0, 0, 0, false, "module bytes on a strip without voices"},
    };
    for (const Row& r : rows) {
        PatchBankBuilder b;
        // Instrument rows add a fresh instrument; the others edit the master.
        PatchBankBuilder::Strip& s = r.instrument ? b.instruments.emplace_back() : b.master;
        for (int e = 0; e < r.effects; ++e) s.effects.push_back({2, {}});
        // Every row uses lane 6, min 0, max 1, so each rejection must name lane 6.
        s.lanes = {{6, r.block, 0, 1, r.offset}};
        Parsed p(b.build());
        EXPECT_EQ(p.bytes >= 0, r.accepted) << r.why << ": " << p.error.text;
        if (!r.accepted) {
            EXPECT_NE(std::string(p.error.text).find("lane 6"), std::string::npos) << p.error.text;
            EXPECT_TRUE(p.strips.instruments.empty()) << "a rejected block creates no strips";
        }
    }
}

}  // namespace
}  // namespace vantrel

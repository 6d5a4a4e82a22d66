/*
 * Checks how DlsSampleBank turns DLS bytes into playable regions, and how it handles bad files. It
 * checks which wave and settings answer each instrument and key, and how sample values become
 * floats followed by two guard entries. It also checks that truncated, oversized or inconsistent
 * files are either refused with a rejection text or loaded in part with findings. Byte images come
 * from the dls_fixture builders. Each test loads them into a fresh bank through
 * loadSampleBankFromMemory or loadSampleBank and then queries region, instrumentCount, waveCount,
 * rejection and findings. A shared checker walks all 128 keys of every instrument and reads each
 * region's samples up to sampleCount + 2, holding every loaded bank to the same promises however
 * damaged its file was.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "audio/DlsSampleBank.h"
#include "tests/song/DlsFixture.h"

namespace vantrel {
namespace {

using namespace dls_fixture;

// Two instruments over three waves: mono and stereo 16-bit, loops from a region and from
// a wave, two regions on keys 60..64, the stereo wave's 'wsmp' inside the wave pool after
// all instruments, and an odd-sized chunk before the last wave's data.
Bytes bankFixture() {
    // 'colh' announces the two 'ins ' lists that follow. Each 'wlnk' index names a wave by its
    // place in 'wvpl': 0 is mono, 1 is stereo and 2 is the one after the odd-sized 'note' chunk.
    // Instrument 0's third region overlaps its second on keys 60..64.
    return dlsFile({
        colh(2),
        list("lins",
             {
                 list("ins ", {insh(3, 0), list("lrgn", {
                                                          list("rgn ", {rgnh(0, 59), wsmp(60), wlnk(0)}),
                                                          list("rgn ", {rgnh(60, 127), wlnk(1)}),
                                                          list("rgn ", {rgnh(60, 64), wlnk(2)}),
                                                      })}),
                 list("ins ", {insh(1, 5), list("lrgn", {list("rgn ", {rgnh(0, 127), wsmp(72, {{2, 2}}), wlnk(1)})})}),
             }),
        list("wvpl",
             {
                 list("wave", {fmt(1, 44100, 16), pcm16({16384, -16384, 8192, 4096, 32767})}),
                 list("wave", {wsmp(48, {{1, 2}}), fmt(2, 22050, 16),
                               pcm16({1000, -1000, 2000, -2000, 3000, -3000, 4000, -4000})}),
                 list("wave", {fmt(1, 44100, 16), rawChunk("note", 3, 0xAB), pcm16({-32768, 16384, 4096})}),
             }),
    });
}

// A failed lookup is recorded with its instrument and key, but the default-constructed region is
// still returned so the test goes on and reports every other expectation.
SampleRegion regionAt(const DlsSampleBank& bank, int instrument, int key) {
    SampleRegion r;
    EXPECT_TRUE(bank.region(instrument, key, r)) << "instrument " << instrument << " key " << key;
    return r;
}

// Copies the real values plus the two guard entries after them, e.g. 5 + 2 = 7 floats for the mono
// wave.
std::vector<float> entries(const SampleRegion& r) { return {r.samples, r.samples + r.sampleCount + 2}; }

TEST(DlsSampleBank, FixtureLoadsInstrumentsRegionsAndWaves) {
    DlsSampleBank bank;
    ASSERT_TRUE(bank.loadSampleBankFromMemory(bankFixture())) << bank.rejection();
    EXPECT_STREQ(bank.rejection(), "");
    EXPECT_TRUE(bank.findings().empty());
    EXPECT_EQ(bank.instrumentCount(), 2);
    EXPECT_EQ(bank.waveCount(), 3);

    // Keys 0..59: mono wave 0, unity from the region, no loop.
    const SampleRegion low = regionAt(bank, 0, 0);
    EXPECT_EQ(low.channels, 1);
    EXPECT_EQ(low.sampleRate, 44100u);
    EXPECT_EQ(low.unityNote, 60);
    EXPECT_FALSE(low.hasLoop);
    // sampleCount counts values, and wave 0 holds five.
    EXPECT_EQ(low.sampleCount, 5u);
    // 16384/32768, ...; the last real value is replaced by the guard copy of entry n-2.
    EXPECT_EQ(entries(low), (std::vector<float>{0.5f, -0.5f, 0.25f, 0.125f, 0.125f, 0.125f, 0.0f}));
    // Both ends of the range 0..59 point at the same sample memory, so a lookup hands out the
    // loaded wave rather than a copy per key.
    EXPECT_EQ(regionAt(bank, 0, 59).samples, low.samples);

    // Keys 60..64: the later region (wave 2, behind the odd-sized chunk) wins.
    for (int key : {60, 62, 64}) {
        const SampleRegion r = regionAt(bank, 0, key);
        // Wave 2 holds -32768, 16384 and 4096, i.e. -1.0, 0.5 and 0.125. With n = 3, the 0.125 at
        // entry n-1 is overwritten by entry n-2 (0.5), entry n repeats 0.5 and entry n+1 is 0.
        // These values only come out if the three-byte chunk before 'data' is skipped together
        // with its pad byte.
        EXPECT_EQ(entries(r), (std::vector<float>{-1.0f, 0.5f, 0.5f, 0.5f, 0.0f})) << key;
        EXPECT_EQ(r.unityNote, 60) << "no sample info anywhere: the default";
    }

    // Keys 65..127: stereo wave 1; unity note and loop from the wave's own sample info.
    const SampleRegion high = regionAt(bank, 0, 65);
    EXPECT_EQ(high.channels, 2);
    EXPECT_EQ(high.sampleRate, 22050u);
    EXPECT_EQ(high.unityNote, 48);
    EXPECT_TRUE(high.hasLoop);
    // Loop values count frames: the stereo wave's 8 values are 4 frames, and start 1 plus length 2
    // stays within them.
    EXPECT_EQ(high.loopStart, 1u);
    EXPECT_EQ(high.loopLength, 2u);
    // 16-bit values are scaled by 1/32768, so -32768 maps to exactly -1.0.
    const float k = 1.0f / 32768.0f;
    // Entry n-1 copies the previous right value (n-3), entry n the last left (n-2).
    EXPECT_EQ(entries(high), (std::vector<float>{1000 * k, -1000 * k, 2000 * k, -2000 * k, 3000 * k, -3000 * k,
                                                 4000 * k, -3000 * k, 4000 * k, 0.0f}));
    // Keys 65 and 127 are the ends of what remains of the range 60..127 after the later region
    // took 60..64.
    EXPECT_EQ(regionAt(bank, 0, 127).samples, high.samples);

    // Instrument 1 shares wave 1 but its region's own sample info wins.
    const SampleRegion other = regionAt(bank, 1, 30);
    // Equal pointers show that both instruments read one wave in memory. Only the unity note and
    // loop come from this region, whose 'wsmp' (72, loop 2 + 2) replaces the wave's own (48, loop
    // 1 + 2).
    EXPECT_EQ(other.samples, high.samples);
    EXPECT_EQ(other.unityNote, 72);
    EXPECT_EQ(other.loopStart, 2u);
    EXPECT_EQ(other.loopLength, 2u);

    SampleRegion none;
    // Instrument indices run 0..instrumentCount()-1 and keys run 0..127; anything outside answers
    // false.
    EXPECT_FALSE(bank.region(2, 60, none)) << "only two instruments";
    EXPECT_FALSE(bank.region(-1, 60, none));
    EXPECT_FALSE(bank.region(0, 128, none));
}

TEST(DlsSampleBank, LoadsFromAFileAndRejectsAMissingOne) {
    const Bytes file = bankFixture();
    const std::string path = ::testing::TempDir() + "vantrel_fixture.dls";
    // Binary mode writes the bytes unchanged on platforms that translate line ends in text mode.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);

    DlsSampleBank bank;
    ASSERT_TRUE(bank.loadSampleBank(path.c_str())) << bank.rejection();
    EXPECT_EQ(bank.instrumentCount(), 2);
    // Removing the file lets the same path serve as the missing file for the second load.
    std::remove(path.c_str());

    // The bank still holds the two instruments of the first load, so the checks below show that a
    // failed load clears earlier content instead of keeping it.
    EXPECT_FALSE(bank.loadSampleBank(path.c_str()));
    EXPECT_STREQ(bank.rejection(), "cannot open the file");
    EXPECT_EQ(bank.instrumentCount(), 0) << "a failed load leaves the bank empty";
}

// What every loaded bank must promise the sample player, whatever the file held.
void expectRegionsInsideTheirWaves(const DlsSampleBank& bank) {
    for (int i = 0; i < bank.instrumentCount(); ++i) {
        for (int key = 0; key < 128; ++key) {
            SampleRegion r;
            if (!bank.region(i, key, r)) continue;
            ASSERT_NE(r.samples, nullptr);
            ASSERT_GT(r.sampleCount, 0u);
            ASSERT_TRUE(r.channels == 1 || r.channels == 2);
            // For stereo, sampleCount counts interleaved values, so frames are half of it, and
            // loop bounds are checked against frames.
            const uint64_t frames = r.channels == 1 ? r.sampleCount : r.sampleCount / 2;
            if (r.hasLoop) {
                EXPECT_GT(r.loopLength, 0u);
                // Widened to 64 bits so a start near 2^32 cannot wrap the sum and slip under the
                // frame count.
                EXPECT_LE(static_cast<uint64_t>(r.loopStart) + r.loopLength, frames);
            }
            // volatile keeps every read, both guard entries included, from being optimised away,
            // so each entry is actually dereferenced.
            volatile float sum = 0;
            for (uint32_t j = 0; j < r.sampleCount + 2; ++j) sum = sum + r.samples[j];
        }
    }
}

// Every instrument is the same (keys 0..127 on wave 0) and 'colh' announces exactly count of them,
// so only the bank's capacity limits how many are offered.
Bytes manyInstruments(int count) {
    std::vector<Bytes> instruments;
    for (int i = 0; i < count; ++i) instruments.push_back(list("ins ", {region(0, 127, 0)}));
    return dlsFile({colh(static_cast<uint32_t>(count)), listOf("lins", instruments),
                    list("wvpl", {monoWave({100, 200, 300})})});
}

// Region i covers the single key i % 128, so beyond 128 regions the keys repeat and all 128 keys
// still sound after a capacity cut.
Bytes manyRegions(int count) {
    std::vector<Bytes> regions;
    for (int i = 0; i < count; ++i) regions.push_back(region(i % 128, i % 128, 0));
    return dlsFile({colh(1), list("lins", {list("ins ", {listOf("lrgn", regions)})}),
                    list("wvpl", {monoWave({100, 200, 300})})});
}

// Wave i starts with the value i. The single region links wave 600, which is past the file's 600
// waves (0..599) and past the 512 the bank keeps.
Bytes manyWaves(int count) {
    std::vector<Bytes> waves;
    for (int i = 0; i < count; ++i) waves.push_back(monoWave({static_cast<int16_t>(i), 1, 2}));
    return dlsFile({colh(1), list("lins", {list("ins ", {region(0, 127, 600)})}), listOf("wvpl", waves)});
}

// One instrument over keys 0..127 with one wave made of the given chunks.
Bytes oneWave(std::initializer_list<Bytes> waveChunks) {
    // The LIST body is the 'wave' type followed by the given chunks verbatim. Cases can therefore
    // leave out 'fmt ', put 'wsmp' before it or supply a chunk of any raw size.
    Bytes wave;
    putId(wave, "wave");
    for (const Bytes& c : waveChunks) wave.insert(wave.end(), c.begin(), c.end());
    return dlsFile({colh(1), list("lins", {list("ins ", {region(0, 127, 0)})}), list("wvpl", {chunk("LIST", wave)})});
}

Bytes withTail(Bytes file, const Bytes& tail) {
    file.insert(file.end(), tail.begin(), tail.end());
    // The RIFF size stays that of the valid part; the tail is read by the walk anyway.
    return file;
}

// One row per malformed file: how to build it, what the load must return, and the counts and
// sounding keys it must leave. why is shown with any failure of the row.
struct MalformedCase {
    const char* name;
    std::function<Bytes()> file;
    bool loads;
    int instruments;   // instrumentCount()
    int waves;         // waveCount()
    int soundingKeys;  // keys of instrument 0 that have a sound
    const char* why;
};

// Each row loads into its own bank. Refused rows must also leave zero instruments and waves, and
// every row passes the shared invariant checker.
TEST(DlsSampleBank, MalformedFilesLoadSafelyOrAreRejected) {
    const MalformedCase cases[] = {
        {"empty", [] { return Bytes{}; }, false, 0, 0, 0, "no RIFF header at all"},
        {"riff header only", [] { return Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0}; }, false, 0, 0, 0,
         "shorter than the 12-byte header"},
        {"wrong magic",
         [] {
             Bytes b = dlsFile({colh(1)});
             // Byte 3 is the last letter of the magic, so the file now begins with 'RIFX'.
             b[3] = 'X';
             return b;
         },
         false, 0, 0, 0, "'RIFX' is not 'RIFF'"},
        {"riff size past the end",
         [] {
             Bytes b = dlsFile({colh(1)});
             b[4] = static_cast<uint8_t>(b.size() - 7);  // file size - 8 + 1
             return b;
         },
         false, 0, 0, 0, "the RIFF size may be at most the file size - 8"},
        {"wave form", [] { return chunk("RIFF", Bytes{'W', 'A', 'V', 'E'}); }, false, 0, 0, 0,
         "form type must be 'DLS '"},
        {"header and nothing else", [] { return dlsFile({}); }, true, 0, 0, 0, "a valid, empty bank"},
        {"truncated chunk header", [] { return withTail(dlsFile({colh(1)}), Bytes{'c', 'o', 'l'}); }, true, 1, 0, 0,
         "three stray bytes cannot hold a chunk header"},
        {"truncated list header", [] { return withTail(dlsFile({}), concat({chunkHeader("LIST", 4)})); }, true, 0,
         0, 0, "a LIST without its type"},
        {"data size past the end",
         [] {
             Bytes f = oneWave({fmt(1, 44100, 16)});
             // The header claims 1000 bytes but only 10 follow, so the wave keeps its format yet
             // gets no sample data.
             return withTail(f, concat({chunkHeader("data", 1000), Bytes(10, 1)}));
         },
         true, 1, 1, 0, "the truncated 'data' chunk is not used"},
        {"size 0xFFFFFFFF", [] { return withTail(dlsFile({colh(1)}), chunkHeader("junk", 0xFFFFFFFFu)); }, true, 1,
         0, 0, "position arithmetic must not wrap"},
        {"odd chunk without its pad byte",
         [] {
             Bytes f = dlsFile({colh(1)});
             // A one-byte chunk must be followed by a pad byte to reach an even offset; here the
             // file ends right after the data byte.
             return withTail(f, concat({chunkHeader("note", 1), Bytes{7}}));
         },
         true, 1, 0, 0, "the missing pad byte ends the walk"},
        {"zero-length wave", [] { return oneWave({fmt(1, 44100, 16), pcm16({})}); }, true, 1, 1, 0,
         "a wave without samples has no sound"},
        {"one-sample wave", [] { return oneWave({fmt(1, 44100, 16), pcm16({5})}); }, true, 1, 1, 128,
         "too short for guard copies, still playable"},
        {"one-frame stereo wave", [] { return oneWave({fmt(2, 44100, 16), pcm16({5, 6})}); }, true, 1, 1, 128,
         "two values: only entry n is copied"},
        {"odd data size", [] { return oneWave({fmt(1, 44100, 16), rawChunk("data", 5, 0x11)}); }, true, 1, 1, 128,
         "two whole samples; the fifth byte is not read"},
        {"bits per sample 0", [] { return oneWave({fmt(1, 44100, 0), pcm16({1, 2, 3})}); }, true, 1, 1, 0,
         "would divide by zero"},
        {"8-bit wave", [] { return oneWave({fmt(1, 44100, 8), pcm16({1, 2, 3})}); }, true, 1, 1, 0,
         "would read twice the chunk"},
        {"channel count 0", [] { return oneWave({fmt(0, 44100, 16), pcm16({1, 2, 3})}); }, true, 1, 1, 0,
         "neither mono nor stereo"},
        {"six channels", [] { return oneWave({fmt(6, 44100, 16), pcm16({1, 2, 3, 4, 5, 6})}); }, true, 1, 1, 0,
         "neither mono nor stereo"},
        {"short fmt", [] { return oneWave({rawChunk("fmt ", 8, 1), pcm16({1, 2, 3})}); }, true, 1, 1, 0,
         "bits per sample lies beyond the chunk"},
        {"data without fmt", [] { return oneWave({pcm16({1, 2, 3})}); }, true, 1, 1, 0, "format unknown"},
        {"too many instruments", [] { return manyInstruments(300); }, true, 255, 1, 128,
         "capacity 255; the rest are ignored"},
        {"colh beyond capacity",
         [] { return dlsFile({colh(0xFFFFFFFFu), list("ins ", {region(0, 127, 0)}), list("wave", {fmt(1, 8000, 16), pcm16({1, 2})})}); },
         true, 255, 1, 128, "the count is capped at 255; absent instruments are silent"},
        {"colh below the lists",
         [] {
             const Bytes ins = list("ins ", {region(0, 127, 0)});
             // The same instrument list appears three times under a 'colh' of 1. 'ins ' and 'wave'
             // lists stand here without 'lins' and 'wvpl' parents, and the expected counts show
             // they are still read.
             return dlsFile({colh(1), ins, ins, ins, list("wave", {fmt(1, 8000, 16), pcm16({1, 2})})});
         },
         true, 1, 1, 128, "only the announced instrument is offered"},
        {"no colh",
         [] { return dlsFile({list("ins ", {region(0, 127, 0)}), list("wave", {fmt(1, 8000, 16), pcm16({1, 2})})}); },
         true, 0, 1, 0, "without 'colh' the bank offers no instrument"},
        {"too many regions", [] { return manyRegions(300); }, true, 1, 1, 128, "capacity 255 per instrument"},
        {"too many waves", [] { return manyWaves(600); }, true, 1, 512, 0,
         "capacity 512; a link to wave 600 names none"},
        {"key range past 127",
         [] { return dlsFile({colh(1), list("ins ", {region(100, 65535, 0)}), list("wave", {fmt(1, 8000, 16), pcm16({1, 2})})}); },
         true, 1, 1, 28, "keys 100..127"},
        {"key range starting past 127",
         [] { return dlsFile({colh(1), list("ins ", {region(200, 300, 0)}), list("wave", {fmt(1, 8000, 16), pcm16({1, 2})})}); },
         true, 1, 1, 0, "no key"},
        {"inverted key range",
         [] { return dlsFile({colh(1), list("ins ", {region(90, 10, 0)}), list("wave", {fmt(1, 8000, 16), pcm16({1, 2})})}); },
         true, 1, 1, 0, "low above high covers nothing"},
        {"link to a missing wave", [] { return dlsFile({colh(1), list("ins ", {region(0, 127, 3)})}); }, true, 1, 0,
         0, "wave 3 does not exist"},
        {"region without header",
         [] { return dlsFile({colh(1), list("ins ", {list("rgn ", {wlnk(0)})}), list("wave", {fmt(1, 8000, 16), pcm16({1, 2})})}); },
         true, 1, 1, 0, "no key range"},
        {"short region chunks",
         [] {
             // In the DLS layouts each chunk stops short of a needed field. 'rgnh' has 2 bytes,
             // enough for the low key only; 'wlnk' has 8 bytes and stops before the table index;
             // 'wsmp' has 5 bytes and ends inside the unity note.
             return dlsFile({colh(1), list("ins ", {list("rgn ", {rawChunk("rgnh", 2, 0), rawChunk("wlnk", 8, 0),
                                                                   rawChunk("wsmp", 5, 0xFF)})}),
                             list("wave", {fmt(1, 8000, 16), pcm16({1, 2})})});
         },
         true, 1, 1, 0, "fields beyond each chunk are not read"},
        {"short colh", [] { return dlsFile({rawChunk("colh", 2, 9)}); }, true, 0, 0, 0, "the count needs 4 bytes"},
        {"loop outside the wave",
         [] { return oneWave({wsmp(60, {{2, 5}}), fmt(1, 44100, 16), pcm16({1, 2, 3, 4})}); }, true, 1, 1, 128,
         "start 2 + length 5 > 4 frames: played without the loop"},
        {"loop start wraps 32 bits",
         [] { return oneWave({wsmp(60, {{0xFFFFFFFFu, 2}}), fmt(1, 44100, 16), pcm16({1, 2, 3, 4})}); }, true, 1, 1,
         128, "start + length overflows 32 bits"},
        {"empty loop", [] { return oneWave({wsmp(60, {{1, 0}}), fmt(1, 44100, 16), pcm16({1, 2, 3, 4})}); }, true,
         1, 1, 128, "length 0 is no loop"},
        {"loop count without a record",
         [] {
             Bytes info;
             // Follows the DLS 'wsmp' layout: structure size 20, unity note 60, then fine tune,
             // attenuation and options zeroed up to offset 16, then the loop count. The body
             // therefore ends exactly where the first loop record would begin.
             putU32(info, 20);
             putU16(info, 60);
             info.resize(16, 0);
             putU32(info, 1);  // one loop announced, none present
             return oneWave({chunk("wsmp", info), fmt(1, 44100, 16), pcm16({1, 2, 3, 4})});
         },
         true, 1, 1, 128, "the loop record lies beyond the chunk"},
        {"deeply nested lists",
         [] {
             Bytes inner = region(0, 127, 0);
             // Wraps one region in 200 levels of 'nest' lists; the bank must still reach the 'rgn
             // ' at the bottom and sound on every key.
             for (int i = 0; i < 200; ++i) inner = list("nest", {inner});
             return dlsFile({colh(1), list("ins ", {inner}), list("wave", {fmt(1, 8000, 16), pcm16({1, 2})})});
         },
         true, 1, 1, 128, "lists are entered, not recursed"},
        {"region after a wave list",
         [] {
             // The region stands at top level after the 'wave' list, outside any instrument list.
             return dlsFile({colh(1), list("ins ", {}), list("wave", {fmt(1, 8000, 16), pcm16({1, 2})}),
                             region(0, 127, 0)});
         },
         true, 1, 1, 0, "a wave list ends the current instrument"},
        {"stray chunks outside lists",
         [] { return dlsFile({colh(1), rgnh(0, 127), wlnk(0), wsmp(60, {{0, 1}}), fmt(1, 8000, 16), pcm16({1, 2})}); },
         true, 1, 0, 0, "no current region or wave: skipped"},
        {"region header after a new instrument",
         [] {
             // The second instrument holds a bare 'rgnh' with no 'rgn ' list around it. The
             // expected 128 sounding keys of instrument 0 show that this header's 0..127 replaces
             // the first region's 0..10.
             return dlsFile({colh(2), list("ins ", {list("rgn ", {rgnh(0, 10), wlnk(0)})}),
                             list("ins ", {rgnh(0, 127)}), list("wave", {fmt(1, 8000, 16), pcm16({1, 2})})});
         },
         true, 2, 1, 128, "the region is still current and takes the later header"},
    };

    for (const MalformedCase& c : cases) {
        // Attaches the case name and reason to any failure within this iteration.
        SCOPED_TRACE(std::string(c.name) + ": " + c.why);
        DlsSampleBank bank;
        const bool loaded = bank.loadSampleBankFromMemory(c.file());
        EXPECT_EQ(loaded, c.loads);
        if (!loaded) {
            // A refusal must always carry a reason.
            EXPECT_STRNE(bank.rejection(), "");
        }
        EXPECT_EQ(bank.instrumentCount(), c.instruments);
        EXPECT_EQ(bank.waveCount(), c.waves);
        int sounding = 0;
        SampleRegion r;
        // Only instrument 0 is counted. When instrumentCount is zero, the lookup must answer false
        // for every key.
        for (int key = 0; key < 128; ++key) sounding += bank.region(0, key, r) ? 1 : 0;
        EXPECT_EQ(sounding, c.soundingKeys);
        expectRegionsInsideTheirWaves(bank);
    }
}

TEST(DlsSampleBank, TruncationAndCapacityAreReportedAsFindings) {
    DlsSampleBank bank;
    // Two findings in this order: the capacity cut first, then the one region whose link names no
    // kept wave.
    ASSERT_TRUE(bank.loadSampleBankFromMemory(manyWaves(600)));
    ASSERT_EQ(bank.findings().size(), 2u);
    EXPECT_EQ(bank.findings()[0], "more than 512 waves; the rest are ignored");
    EXPECT_EQ(bank.findings()[1], "1 region(s) link to a wave that does not exist");

    // Loads again into the same bank. The single finding expected below shows that earlier
    // findings are replaced, not added to.
    ASSERT_TRUE(bank.loadSampleBankFromMemory(withTail(dlsFile({colh(1)}), chunkHeader("data", 99))));
    ASSERT_EQ(bank.findings().size(), 1u);
    // Offset 24 is where the 'data' header starts: the 12-byte RIFF header plus the 'colh' chunk's
    // 8 header bytes and 4-byte count.
    EXPECT_EQ(bank.findings()[0], "chunk 'data' at offset 24 runs past the end of the file");
}

}  // namespace
}  // namespace vantrel

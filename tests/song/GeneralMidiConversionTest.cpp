/*
 * Checks the conversion of a SoundFont 2 bank into a General MIDI DLS bank. The bytes go through
 * readSoundFont, convertGeneralMidi and dlsFileBytes, and the result is loaded into a
 * DlsSampleBank. Pitch is checked by compiling a one-note song, rendering it offline through the
 * Synthesizer with that bank and measuring the frequency from zero crossings. Key splits, stereo
 * halves, velocity layers, loops, drums and articulation are checked on the loaded regions and on
 * the DlsBank itself. The reader's handling of damaged files, and the refusal of banks without
 * General MIDI presets, are checked by the message text each diagnostic must contain.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/DlsSampleBank.h"
#include "audio/Synthesizer.h"
#include "tests/song/SoundFontFixture.h"
#include "tools/song/DlsWriter.h"
#include "tools/song/GeneralMidiConversion.h"
#include "tools/song/OfflineRender.h"
#include "tools/song/SongCompiler.h"
#include "tools/song/SoundFontReader.h"

namespace vantrel::song {
namespace {

using namespace sf2_fixture;

struct Converted {
    bool ok = false;
    std::vector<Diagnostic> findings;
    ConversionStats stats;
    DlsBank dls;
    // Created empty before any conversion, so a Converted whose conversion failed still holds a
    // bank that was never loaded.
    std::unique_ptr<DlsSampleBank> bank = std::make_unique<DlsSampleBank>();
};

// A SoundFont through the reader, the converter and the writer, then loaded the way the
// production loads its bank.
Converted convert(const Bytes& sf2) {
    Converted c;
    SoundFont font;
    // The && runs conversion only after a successful read, and the diagnostics of both stages
    // gather in the one findings list.
    c.ok = readSoundFont(sf2, font, c.findings) && convertGeneralMidi(font, c.dls, c.stats, c.findings);
    if (c.ok) {
        // A bank that converts must load back with no rejection and no findings.
        EXPECT_TRUE(c.bank->loadSampleBankFromMemory(dlsFileBytes(c.dls))) << c.bank->rejection();
        EXPECT_TRUE(c.bank->findings().empty());
    }
    return c;
}

std::string messages(const std::vector<Diagnostic>& findings) {
    std::string s;
    // Each line is prefixed with its severity, so a search for "error: ..." or "warning: ..."
    // matches only that kind.
    for (const Diagnostic& d : findings) s += (d.error ? "error: " : "warning: ") + d.message + "\n";
    return s;
}

// One note of `key` on a sample player of bank instrument `instrument`, one second of it.
std::vector<double> renderNote(const DlsSampleBank& bank, int instrument, int key) {
    // Instrument s gets full sustain and a sample player for the given bank instrument with fine
    // byte 128, and track t plays the key on channel 0 from time 0.
    const std::string source = "instrument s\n channel 0\n envelope sustain=255\n"
                               " module sample-player instrument=" + std::to_string(instrument) + " fine=128\nend\n"
                               "track t\n channel 0\n 0 " + std::to_string(key) + " 4\nend\n";
    const CompiledSong song = compileSong(source);
    EXPECT_TRUE(song.ok()) << song.diagnostics.front().message;
    SongView view;
    viewSong(song.patchBank, song.tracks, view);
    Synthesizer synthesizer(view.song, &bank);
    std::vector<double> samples;
    // The output is read as interleaved left-right pairs at the 44100 Hz passed here.
    EXPECT_TRUE(renderOffline(synthesizer, 44100, samples));
    std::vector<double> left;
    // Every second value from index 0 belongs to the left channel.
    for (size_t i = 0; i < samples.size(); i += 2) left.push_back(samples[i]);
    return left;
}

// Frequency from the upward zero crossings after the first 0.1 s, each placed between its
// two frames by linear interpolation.
double measuredFrequency(const std::vector<double>& x) {
    double first = -1, last = -1;
    int crossings = 0;
    // Frame 4410 is 0.1 s at 44100 Hz, so the start of the note is skipped.
    for (size_t i = 4410; i + 1 < x.size(); ++i) {
        if (x[i] < 0 && x[i + 1] >= 0) {
            // Places the crossing between frames i and i+1: for x[i] = -0.25 and x[i+1] = 0.75, t
            // = i + 0.25.
            const double t = i + x[i] / (x[i] - x[i + 1]);
            if (first < 0) first = t;
            last = t;
            ++crossings;
        }
    }
    // crossings - 1 whole cycles lie between the first and last crossing, so 101 crossings spread
    // over 44100 frames give 100 Hz. Fewer than two crossings yield 0.
    return crossings > 1 ? (crossings - 1) * 44100.0 / (last - first) : 0.0;
}

// The sample player's fine byte 128 is 0.02 % sharp: 1 + 0.1 x (128/255 - 0.5).
const double PlayerFine = 1.0 + 0.1 * (128.0 / 255.0 - 0.5);

struct PitchCase {
    int key;
    uint32_t rate;
    int period;      // points per cycle of the recorded sine
    int samplePitch; // the sample header's original pitch
    Zone tuning;     // generators of the instrument zone before the sample
    int rootKey, coarse, fine, correction, scale;  // what the SoundFont means, for the expected pitch
    const char* why;
};

TEST(GeneralMidiConversion, ConvertedNotePlaysAtTheSoundFontsPitch) {
    // Each recording is a sine of rate / period Hz, 22050 / 50 = 441 Hz in most rows. The
    // SoundFont fields of a row give the cents by which the key should move that pitch.
    const PitchCase cases[] = {
        {69, 22050, 50, 69, {}, 69, 0, 0, 0, 100, "the root key plays the recording's own 441 Hz"},
        {81, 22050, 50, 69, {}, 69, 0, 0, 0, 100, "an octave up by key"},
        {50, 44100, 100, 69, {}, 69, 0, 0, 0, 100, "19 keys down, at a 44.1 kHz recording"},
        {69, 22050, 50, 69, {value(RootKey, 57)}, 57, 0, 0, 0, 100, "the zone's root key overrides the sample's"},
        {64, 22050, 50, 69, {value(CoarseTune, 2), value(FineTune, -30)}, 69, 2, -30, 12, 100,
         "coarse and fine tune with the sample's own correction"},
        {60, 32000, 64, 62, {value(FineTune, 37)}, 62, 0, 37, 0, 100, "a fine tune the player can only hear through the rate"},
        {70, 22050, 50, 69, {value(ScaleTuning, 50)}, 69, 0, 0, 0, 50, "half a semitone per key"},
        {81, 22050, 50, 69, {value(ScaleTuning, 50)}, 69, 0, 0, 0, 50, "twelve keys at half a semitone: a tritone"},
    };
    for (const PitchCase& c : cases) {
        Bank b;
        // The sample holds 4000 / period whole cycles and loops from point 0 to their end, so the
        // loop joins the sine without a break. Its original pitch and correction come from the
        // row, and type 1 is the SoundFont's mono sample.
        b.samples.push_back({"sine", sinePoints(c.period, 4000 / c.period), 0,
                             static_cast<uint32_t>(c.period * (4000 / c.period)), c.rate,
                             static_cast<uint8_t>(c.samplePitch), static_cast<int8_t>(c.correction), 1});
        Zone zone = c.tuning;
        // Sample mode 1 loops continuously, so the note sounds for the whole render.
        zone.push_back(value(SampleModes, 1));
        zone.push_back({SampleIdOp, 0});
        b.instruments.push_back({"sine", {zone}});
        // Preset 0 of bank 0 plays instrument 0, so the sine becomes the program that renderNote
        // plays as bank instrument 0.
        b.presets.push_back({"Sine", 0, 0, {{{InstrumentOp, 0}}}});
        const Converted converted = convert(soundFontFile(b));
        ASSERT_TRUE(converted.ok) << c.why << "\n" << messages(converted.findings);

        // For the coarse and fine row: (64 - 69) x 100 + 200 - 30 + 12 = -318 cents from 441 Hz.
        const double cents = (c.key - c.rootKey) * c.scale + c.coarse * 100 + c.fine + c.correction;
        const double expected = static_cast<double>(c.rate) / c.period * std::exp2(cents / 1200.0) * PlayerFine;
        const double measured = measuredFrequency(renderNote(*converted.bank, 0, c.key));
        // The error is taken in cents and must stay within half a cent.
        EXPECT_NEAR(1200.0 * std::log2(measured / expected), 0.0, 0.5)
            << c.why << ": measured " << measured << " Hz, expected " << expected << " Hz";
    }
}

// A General MIDI bank in small: programs 0..3 with key splits, stereo halves, velocity
// layers and loop variants over three samples, a drum kit and a second kit.
Bank mappingBank() {
    Bank b;
    // 0: mono, looped over 8..40 of 48 points; 1: the left half of a pair (30 points);
    // 2: the right half (20 points); 3: a soft layer (16 points).
    b.samples.push_back({"mono", std::vector<int16_t>(48, 100), 8, 40, 22050, 60, 0, 1});
    // Sample types use the SoundFont values: 4 marks a left sample, 2 a right one and 1 a mono
    // one.
    b.samples.push_back({"left", std::vector<int16_t>(30, 200), 0, 0, 44100, 60, 0, 4});
    b.samples.push_back({"right", std::vector<int16_t>(20, 300), 0, 0, 44100, 60, 0, 2});
    b.samples.push_back({"soft", std::vector<int16_t>(16, 400), 0, 0, 44100, 60, 0, 1});
    // The global zone's attenuation of 10 applies to both split zones. The split at 59/60 lies
    // inside the preset's key range of 36..96.
    b.instruments = {
        {"split",
         {{value(Attenuation, 10)},  // global zone
          {range(KeyRange, 0, 59), value(SampleModes, 1), {SampleIdOp, 0}},
          {range(KeyRange, 60, 127), value(RootKey, 72), {SampleIdOp, 0}}}},
        {"stereo", {{{SampleIdOp, 2}}, {{SampleIdOp, 1}}}},
        {"layers", {{range(VelocityRange, 0, 63), {SampleIdOp, 3}}, {range(VelocityRange, 64, 127), {SampleIdOp, 0}}}},
        {"loops",
         {{range(KeyRange, 0, 63), value(SampleModes, 3), value(LoopStartOffset, 4), value(LoopEndOffset, -4),
           {SampleIdOp, 0}},
          {range(KeyRange, 64, 127), value(SampleModes, 1), value(LoopEndOffset, 20), {SampleIdOp, 0}}}},
        {"kit", {{range(KeyRange, 35, 36), value(ExclusiveClass, 1), {SampleIdOp, 3}}}},
    };
    // "Room" is bank 128 program 8, a second kit. Only bank 128 program 0 is expected as the drum
    // kit, within the count of 129 instruments below.
    b.presets = {
        {"Split", 0, 0, {{range(KeyRange, 36, 96), {InstrumentOp, 0}}}},
        {"Stereo", 1, 0, {{{InstrumentOp, 1}}}},
        {"Layers", 2, 0, {{{InstrumentOp, 2}}}},
        {"Loops", 3, 0, {{{InstrumentOp, 3}}}},
        {"Room", 8, 128, {{{InstrumentOp, 0}}}},
        {"Standard", 0, 128, {{{InstrumentOp, 4}}}},
    };
    return b;
}

struct RegionCase {
    int instrument, key;
    bool sounds;
    uint32_t frames;
    int unity;
    bool loops;
    uint32_t loopStart, loopLength;
    const char* why;
};

TEST(GeneralMidiConversion, ZonesBecomeRegionsTheSamplePlayerReads) {
    const Converted c = convert(soundFontFile(mappingBank()));
    ASSERT_TRUE(c.ok) << messages(c.findings);
    ASSERT_EQ(c.bank->instrumentCount(), 129) << "programs 0..127 and the drum kit";
    EXPECT_EQ(c.stats.programs, 4);
    EXPECT_TRUE(c.stats.drumKit);
    // 124 is the 128 programs minus the four the bank defines.
    EXPECT_NE(messages(c.findings).find("warning: 124 program(s) missing (4..127); their instruments are silent"), std::string::npos);

    // The loop rows follow from sample 0's loop over points 8..40, which unchanged gives start 8
    // and length 32. The 'loops' keys 0..63 move it by +4 and -4 to 12..36, length 24. Keys
    // 64..127 move its end by +20 to 60, past the 48 points, so that zone plays unlooped.
    const RegionCase cases[] = {
        {0, 35, false, 0, 0, false, 0, 0, "below the preset's key range"},
        {0, 36, true, 48, 60, true, 8, 32, "the lower split, looped"},
        {0, 59, true, 48, 60, true, 8, 32, "the lower split's top key"},
        {0, 60, true, 48, 72, false, 0, 0, "the upper split: root key 72, not looped"},
        {0, 96, true, 48, 72, false, 0, 0, "the preset's top key"},
        {0, 97, false, 0, 0, false, 0, 0, "above the preset's key range"},
        {1, 60, true, 30, 60, false, 0, 0, "of a stereo pair, the left half"},
        {2, 60, true, 48, 60, false, 0, 0, "the layer that answers a forte velocity"},
        {3, 40, true, 48, 60, true, 12, 24, "loop while held, moved by loop offsets"},
        {3, 80, true, 48, 60, false, 0, 0, "a loop moved past the sample's end plays unlooped"},
        {4, 60, false, 0, 0, false, 0, 0, "a missing program is silent"},
        {128, 35, true, 16, 60, false, 0, 0, "the drum kit is bank 128 preset 0"},
        {128, 40, false, 0, 0, false, 0, 0, "a key the kit does not cover"},
    };
    for (const RegionCase& r : cases) {
        SampleRegion region;
        // ASSERT stops at the first key whose sounding differs from the table, before its fields
        // are compared.
        ASSERT_EQ(c.bank->region(r.instrument, r.key, region), r.sounds) << r.why;
        if (!r.sounds) continue;
        // Every region here converts to one channel, the stereo instrument's included.
        EXPECT_EQ(region.channels, 1) << r.why;
        EXPECT_EQ(region.sampleCount, r.frames) << r.why;
        EXPECT_EQ(region.unityNote, r.unity) << r.why;
        EXPECT_EQ(region.hasLoop, r.loops) << r.why;
        EXPECT_EQ(region.loopStart, r.loopStart) << r.why;
        EXPECT_EQ(region.loopLength, r.loopLength) << r.why;
    }
    // The one zone counted is that of 'loops' over keys 64..127.
    EXPECT_NE(messages(c.findings).find("1 zone(s) with a loop outside their sample play unlooped"), std::string::npos);

    // What other players read beyond the sample player: names, programs, the drum flag,
    // attenuation from the global zone, key groups.
    const DlsInstrument& kit = c.dls.instruments[DrumKitInstrument];
    EXPECT_TRUE(kit.drums);
    EXPECT_EQ(kit.name, "Standard");
    ASSERT_EQ(kit.regions.size(), 1u);
    // The kit zone's exclusive class 1 becomes key group 1.
    EXPECT_EQ(kit.regions[0].keyGroup, 1);
    EXPECT_EQ(c.dls.instruments[3].program, 3u);
    EXPECT_FALSE(c.dls.instruments[3].drums);
    // The global zone's attenuation reaches the first region of the split as 10 centibels.
    EXPECT_EQ(c.dls.instruments[0].regions[0].attenuationCentibels, 10);
}

TEST(GeneralMidiConversion, EnvelopeAndPanReachTheRegionsArticulation) {
    Bank b = sineBank();
    // An attack of -1200 timecents is 2^(-1200/1200) = 0.5 s. A sustain of 200 centibels is 20 dB
    // down. Pan -250 is in tenths of a percent, to the left.
    b.instruments[0].zones[0] = {value(AttackVolEnv, -1200), value(SustainVolEnv, 200), value(Pan, -250),
                                 {SampleIdOp, 0}};
    const Converted c = convert(soundFontFile(b));
    ASSERT_TRUE(c.ok) << messages(c.findings);
    // The articulation is read from the converted DlsBank, not from the loaded sample bank.
    const DlsArticulation& a = c.dls.instruments[0].regions[0].articulation;
    EXPECT_EQ(a.attackTimeCents, -1200) << "0.5 s";
    EXPECT_EQ(a.decayTimeCents, -12000) << "the format's default";
    EXPECT_EQ(a.sustainPermille, 100) << "20 dB down is 10 %";
    EXPECT_EQ(a.panPermille, -250);
}

// Rewrites the 32-bit value at the first occurrence of `id` plus `offset` in the file.
void patchU32(Bytes& file, const char* id, size_t offset, uint32_t v) {
    // Scans byte by byte and patches only the first match, so the id must not occur earlier by
    // chance, for instance inside sample data.
    for (size_t i = 0; i + 4 <= file.size(); ++i) {
        if (std::memcmp(&file[i], id, 4) == 0) {
            // Writes v little-endian, the byte order of RIFF fields.
            for (int k = 0; k < 4; ++k) file[i + offset + k] = static_cast<uint8_t>(v >> (8 * k));
            return;
        }
    }
    // A missing id fails the test instead of passing with an unchanged file.
    ADD_FAILURE() << "no " << id << " in the file";
}

struct BadFileCase {
    std::function<Bytes()> make;
    // refused means readSoundFont must return false; otherwise it must read the file and only
    // report the part it skipped.
    bool refused;
    const char* message;
};

TEST(SoundFontReader, BadFilesAreRefusedOrTheirBadPartsSkippedWithAReason) {
    const Bank good = sineBank();
    const BadFileCase cases[] = {
        {[] { return Bytes{'h', 'e', 'l', 'l', 'o'}; }, true, "not a RIFF file"},
        {[&] {
             const Bytes f = soundFontFile(good);
             // Dropping the last 10 bytes leaves the RIFF size claiming more than the file holds.
             return Bytes(f.begin(), f.end() - 10);
         },
         true, "RIFF size runs past the end of the file"},
        {[&] {
             Bytes f = soundFontFile(good);
             // Bytes 8..11 hold the RIFF form type.
             std::memcpy(&f[8], "DLS ", 4);
             return f;
         },
         true, "RIFF form is not 'sfbk' (not a SoundFont 2 bank)"},
        {[&] {
             Bytes f = soundFontFile(good);
             patchU32(f, "pdta", 0, 0x61746478);  // "xdta"
             return f;
         },
         true, "no preset data (the 'pdta' list is missing)"},
        {[&] {
             Bytes f = soundFontFile(good);
             // Offset 4 from the id is the chunk's size field.
             patchU32(f, "smpl", 4, 0x7FFFFFFF);
             return f;
         },
         true, "chunk 'smpl' at offset 64 runs past the end of its list"},
        {[&] {
             Bytes f = soundFontFile(good);
             // Renaming the id leaves the preset data without an 'igen' chunk.
             patchU32(f, "igen", 0, 0x6E656778);  // "xgen"
             return f;
         },
         true, "the preset data has no 'igen' chunk"},
        {[&] { return soundFontFile(good, [](Hydra& h) { h.pbag.resize(6); }); }, true,
         "'pbag' size 6 is not a multiple of its 4-byte records"},
        {[&] { return soundFontFile(good, [](Hydra& h) { h.shdr.clear(); }); }, true,
         "'shdr' holds no records, not even the terminal one"},
        {[&] { return soundFontFile(good, [](Hydra& h) { h.phdr[24] = 5; }); }, true,
         "preset 0 'Sine': zone indices 5..1 are out of order or past 'pbag'"},
        {[&] { return soundFontFile(good, [](Hydra& h) { h.ibag[4] = 200; }); }, true,
         "instrument 0 'sine': generator indices 0..200 are out of order or past 'igen'"},
        {[&] { return soundFontFile(good, [](Hydra& h) { h.pgen[2] = 7; }); }, false,
         "preset 'Sine': a zone names instrument 7, which does not exist; zone skipped"},
        {[&] { return soundFontFile(good, [](Hydra& h) { h.shdr[24] = 0xFF; }); }, false,
         "sample 0 'sine': points 0..2047 lie outside the sample data; its zones are silent"},
        {[&] { return soundFontFile(good, [](Hydra& h) { h.shdr[45] = 0x80; }); }, false,
         "sample 0 'sine' lives in a ROM this file does not hold; its zones are silent"},
        {[&] { return soundFontFile(good, [](Hydra& h) { std::memset(&h.shdr[36], 0, 4); }); }, false,
         "sample 0 'sine': sample rate 0 Hz; its zones are silent"},
        {[&] { return soundFontFile(good, [](Hydra& h) { h.shdr[44] |= 0x10; }); }, false,
         "sample 0 'sine' is compressed, which a version 2 bank cannot be; its zones are silent"},
        {[&] {
             Bytes f = soundFontFile(good);
             // Eight bytes past 'ifil' (its id and size) is the version's major number. The 32-bit
             // write also sets the minor number to 0.
             patchU32(f, "ifil", 8, 3);  // version 3.0
             return f;
         },
         true, "a version 3 SoundFont (compressed samples) is not read; use a version 2 bank (.sf2)"},
    };
    for (const BadFileCase& c : cases) {
        SoundFont font;
        std::vector<Diagnostic> findings;
        const bool read = readSoundFont(c.make(), font, findings);
        EXPECT_EQ(read, !c.refused) << c.message;
        // The message is searched as a substring of all findings, so each case names only its own
        // line.
        EXPECT_NE(messages(findings).find(c.message), std::string::npos) << "expected: " << c.message << "\ngot: " << messages(findings);
        if (c.refused) {
            // A refused file must leave nothing half-read in the font.
            EXPECT_TRUE(font.presets.empty() && font.samples.empty()) << c.message;
        }
    }
}

TEST(GeneralMidiConversion, ASoundFontWithoutGeneralMidiPresetsIsRefused) {
    // With the bank's only preset in bank 5, none of its presets counts as General MIDI.
    Bank b = sineBank(0, 5);  // bank 5 only
    const Converted c = convert(soundFontFile(b));
    EXPECT_FALSE(c.ok);
    EXPECT_NE(messages(c.findings).find("error: no General MIDI presets"), std::string::npos) << messages(c.findings);
}

}  // namespace
}  // namespace vantrel::song

// Writes the SoundFont fuzzer's seed corpus: small banks covering the reader's and the
// converter's paths. Run once when the fixtures change; the corpus in corpus/soundfont is
// committed.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/song/SoundFontFixture.h"

using namespace vantrel::sf2_fixture;

namespace {

// Writes b to dir/name in binary mode; when the file cannot be opened, perror names the path and
// the run ends with status 1.
void write(const std::string& dir, const char* name, const Bytes& b) {
    const std::string path = dir + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        std::exit(1);
    }
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
}

}  // namespace

// Needs exactly the output directory; otherwise usage goes to stderr and the exit status is 2.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_soundfont_seeds OUTPUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    // Short sines keep the seeds small; the fuzzer's input length follows the largest.
    Bank sine = sineBank();
    // Replaces the first sample of the fixture's sine bank with a shorter one, leaving its
    // instruments and presets as sineBank made them.
    sine.samples[0] = {"sine", sinePoints(16, 4), 0, 64, 22050, 69, 0, 1};
    write(dir, "one-preset.sf2", soundFontFile(sine));

    // gm starts empty; instrument zones name samples by their index in this list and preset zones
    // name instruments by their index in the list below, so "layers" uses samples 3 and 0.
    Bank gm;
    gm.samples = {{"mono", sinePoints(8, 6), 8, 40, 22050, 60, -12, 1},
                  {"left", sinePoints(10, 3), 0, 30, 44100, 64, 5, 4},
                  {"right", sinePoints(10, 2), 0, 20, 44100, 64, 5, 2},
                  {"soft", sinePoints(8, 2), 0, 16, 32000, 255, 0, 1}};
    // The first zone of "split" carries values but no SampleIdOp, while every other zone ends with
    // a SampleIdOp naming its sample; "kit" covers only keys 35 and 36.
    gm.instruments = {
        {"split",
         {{value(Attenuation, 10), value(FineTune, 13)},
          {range(KeyRange, 0, 59), value(SampleModes, 1), {SampleIdOp, 0}},
          {range(KeyRange, 60, 127), value(RootKey, 72), value(CoarseTune, -2), {SampleIdOp, 0}}}},
        {"stereo", {{value(Pan, -500), {SampleIdOp, 2}}, {value(Pan, 500), {SampleIdOp, 1}}}},
        {"layers",
         {{range(VelocityRange, 0, 63), value(SustainVolEnv, 300), {SampleIdOp, 3}},
          {range(VelocityRange, 64, 127), value(AttackVolEnv, -2400), {SampleIdOp, 0}}}},
        {"loops",
         {{range(KeyRange, 0, 63), value(SampleModes, 3), value(LoopStartOffset, 4), value(LoopEndOffset, -4),
           value(StartOffset, 2), {SampleIdOp, 0}},
          {range(KeyRange, 64, 127), value(SampleModes, 1), value(ScaleTuning, 50), value(LoopEndOffset, 20),
           {SampleIdOp, 0}}}},
        {"kit", {{range(KeyRange, 35, 36), value(ExclusiveClass, 1), value(ScaleTuning, 0), {SampleIdOp, 3}}}},
    };
    // The first zone of "Split" holds only a value and no InstrumentOp, and "Loops" layers
    // instrument 3 with instrument 0 over keys 100 to 127.
    gm.presets = {
        {"Split", 0, 0, {{value(FineTune, -7)}, {range(KeyRange, 36, 96), {InstrumentOp, 0}}}},
        {"Stereo", 1, 0, {{{InstrumentOp, 1}}}},
        {"Layers", 2, 0, {{{InstrumentOp, 2}}}},
        {"Loops", 127, 0, {{{InstrumentOp, 3}}, {range(KeyRange, 100, 127), {InstrumentOp, 0}}}},
        {"Room", 8, 128, {{{InstrumentOp, 0}}}},
        {"Standard", 0, 128, {{{InstrumentOp, 4}}}},
    };
    write(dir, "small-general-midi.sf2", soundFontFile(gm));

    // Copies of the sine bank that differ only in the first preset's bank, set to 128 here and to
    // 5 below.
    Bank drumsOnly = sine;
    drumsOnly.presets[0].bank = 128;
    write(dir, "drums-only.sf2", soundFontFile(drumsOnly));
    Bank notGeneralMidi = sine;
    notGeneralMidi.presets[0].bank = 5;
    write(dir, "not-general-midi.sf2", soundFontFile(notGeneralMidi));
    // A sample past the data, a ROM sample, a zone naming a missing instrument.
    write(dir, "bad-headers.sf2", soundFontFile(gm, [](Hydra& h) {
              h.shdr[24] = 0xFF;
              h.shdr[46 + 45] = 0x80;
              h.pgen[6] = 9;
          }));
    return 0;
}

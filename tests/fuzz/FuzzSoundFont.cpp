// libFuzzer target: any byte string given to vantrel-song make-dls as a SoundFont must be
// converted or refused with a reason, without reading outside the file; a converted bank
// must load back whole into the General MIDI bank loader, every instrument in its place,
// and every region it offers must keep the promises the sample player relies on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "audio/DlsSampleBank.h"
#include "tools/song/DlsWriter.h"
#include "tools/song/GeneralMidiConversion.h"
#include "tools/song/SoundFontReader.h"

using namespace vantrel;
using namespace vantrel::song;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SoundFont font;
    std::vector<Diagnostic> findings;
    if (!readSoundFont(std::vector<uint8_t>(data, data + size), font, findings)) {
        if (!hasErrors(findings)) std::abort();  // a refusal always says why
        return 0;
    }
    for (const SoundFontSample& s : font.samples) {
        if (s.start > s.end || s.end > font.data.size()) std::abort();
        if (s.loopValid && !(s.start <= s.loopStart && s.loopStart < s.loopEnd && s.loopEnd <= s.end)) std::abort();
    }
    DlsBank dls;
    ConversionStats stats;
    if (!convertGeneralMidi(font, dls, stats, findings)) {
        if (!hasErrors(findings)) std::abort();
        return 0;
    }
    if (dls.instruments.size() != DrumKitInstrument + 1 || dls.waves.size() > MaxBankWaves) std::abort();

    DlsSampleBank bank;
    if (!bank.loadSampleBankFromMemory(dlsFileBytes(dls)) || !bank.findings().empty() ||
        bank.instrumentCount() != static_cast<int>(dls.instruments.size())) {
        std::abort();
    }
    float sum = 0.0f;
    for (int i = 0; i < bank.instrumentCount(); ++i) {
        for (int key = 0; key < 128; ++key) {
            SampleRegion r;
            if (!bank.region(i, key, r)) continue;
            if (r.samples == nullptr || r.sampleCount == 0 || r.channels != 1 || r.sampleRate == 0) std::abort();
            if (r.unityNote < 0 || r.unityNote > 127) std::abort();
            if (r.hasLoop && (r.loopLength == 0 || uint64_t{r.loopStart} + r.loopLength > r.sampleCount)) std::abort();
            for (uint32_t j = 0; j < r.sampleCount + 2; ++j) sum += r.samples[j];
        }
    }
    volatile float sink = sum;
    (void)sink;
    return 0;
}

// libFuzzer target: any byte string handed to the General MIDI bank loader must load or
// be rejected without reading or writing outside the file buffer or the bank, and every
// region it offers must keep the promises the sample player relies on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "audio/DlsSampleBank.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vantrel::DlsSampleBank bank;
    bank.loadSampleBankFromMemory(std::vector<uint8_t>(data, data + size));
    float sum = 0.0f;
    for (int i = 0; i < bank.instrumentCount(); ++i) {
        for (int key = 0; key < 128; ++key) {
            vantrel::SampleRegion r;
            if (!bank.region(i, key, r)) continue;
            if (r.samples == nullptr || r.sampleCount == 0) std::abort();
            if (r.channels != 1 && r.channels != 2) std::abort();
            const uint64_t frames = r.channels == 1 ? r.sampleCount : r.sampleCount / 2;
            if (r.hasLoop && (r.loopLength == 0 || uint64_t{r.loopStart} + r.loopLength > frames)) std::abort();
            // The sample player reads up to two guard entries past the last value.
            for (uint32_t j = 0; j < r.sampleCount + 2; ++j) sum += r.samples[j];
        }
    }
    volatile float sink = sum;
    (void)sink;
    return 0;
}

#pragma once

#include "audio/LookupTables.h"
#include "audio/NoiseSource.h"
#include "audio/PatchBankFormat.h"

namespace vantrel {

class SampleBank;

constexpr int WavetableCount = patchbank::WavetableCount;
constexpr int WavetableLength = patchbank::WavetableLength;

// What every voice, module and effect of one synthesizer shares: the tables, the noise,
// the patch bank's wavetables and the sample bank.
struct SynthContext {
    const LookupTables* tables = &lookupTables();
    NoiseSource noise;
    // The patch bank's `Wavetables`: signed bytes / 128; all zero when the bank has none.
    double Wavetables[WavetableCount][WavetableLength] = {};
    const SampleBank* sampleBank = nullptr;  // may be null or empty
};

}  // namespace vantrel

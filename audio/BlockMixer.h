#pragma once

#include "audio/MixerStrip.h"
#include "audio/SynthMath.h"

namespace vantrel {

struct LookupTables;
struct SynthContext;

// Mixes the strips one block of 128 frames at a time: instruments (voices, effects, strip
// stage, sends), then the buses, then the master, whose stage writes the song's samples.
// The buffers are allocated with the mixer and reused; nothing is allocated while mixing.
class BlockMixer {
public:
    void mixBlock(SynthContext& context, MixerStrips& strips, double* out);

    // Applies the strip's effects to `input`; the result is always left in work buffer 1.
    void runChain(SynthContext& context, MixerStrip& strip, const double* input);

    // Volume, pan and width from `from` into `to`.
    static void stripStage(const LookupTables& tables, const MixerStrip& strip, const double* from, double* to);

    const double* workBuffer1() const { return work1_; }

private:
    double masterInput_[BlockValues];
    double busInput_[MaxBuses][BlockValues];
    double instrument_[BlockValues];
    double work1_[BlockValues];
    double work2_[BlockValues];
};

}  // namespace vantrel

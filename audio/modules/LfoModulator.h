#pragma once
#include <cstdint>

#include "audio/modules/ModulatorState.h"

namespace vantrel {

struct SynthContext;

// LFO modulator (kind 6): m = 0.5 waveform(phase) + 0.5 at 0.7 mHz .. 16 Hz; target
// byte -> p4 (1 - m) + p3 m.
double modulateLfo(SynthContext& context, const uint8_t* record, ModulatorState& state);

}  // namespace vantrel

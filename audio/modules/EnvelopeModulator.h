#pragma once
#include <cstdint>

#include "audio/modules/ModulatorState.h"

namespace vantrel {

struct LookupTables;
struct Voice;

// envelope modulator (kind 7): m = attack / decay / hold / release shape scaled by
// velocity; target byte -> p4 (1 - m) + p3 m.
double modulateEnvelope(const LookupTables& tables, const Voice& voice, const uint8_t* record,
                        ModulatorState& state);

}  // namespace vantrel

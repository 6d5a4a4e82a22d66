#pragma once
#include <cstdint>

#include "audio/modules/ModulatorState.h"

namespace vantrel {

struct Voice;

// velocity modulator (kind 11): m = the voice's velocity (0..2); target byte
// -> p3 (1 - m) + p4 m.
double modulateVelocity(const Voice& voice);

}  // namespace vantrel

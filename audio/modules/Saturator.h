#pragma once
#include <cstdint>

#include "audio/SynthMath.h"

namespace vantrel {

struct LookupTables;

// saturator (kind 8): per channel s = x gain (drive + 1), x -> out (1 - 1 / (1 + s)) for
// x >= 0, out (1 / (1 - s) - 1) below: a soft curve towards ±out.
void runSaturator(const LookupTables& tables, const uint8_t* record, Stereo& signal);

}  // namespace vantrel

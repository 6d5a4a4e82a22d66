#pragma once
#include <cstdint>

#include "audio/SynthMath.h"

namespace vantrel {

struct LookupTables;

// clipper (kind 4): per channel x -> clamp((2 drive + 1) x, -level, +level).
void runClipper(const LookupTables& tables, const uint8_t* record, Stereo& signal);

}  // namespace vantrel

#pragma once
#include <cstdint>

#include "audio/SynthMath.h"

namespace vantrel {

struct LookupTables;

// sine folder (kind 5): per channel x -> sin(32π drive x) level.
void runSineFolder(const LookupTables& tables, const uint8_t* record, Stereo& signal);

}  // namespace vantrel

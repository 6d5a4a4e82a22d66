#pragma once
#include <cstdint>

#include "audio/SynthMath.h"

namespace vantrel {

struct LookupTables;

// state-variable filter (kind 9): per channel x -> low-pass (or x minus it) at cutoff p1.
struct StateVariableFilterState {
    double lp[2];  // left, right
    double bp[2];
    double hp[2];
};

void runStateVariableFilter(const LookupTables& tables, const uint8_t* record,
                            StateVariableFilterState& state, Stereo& signal);

}  // namespace vantrel

#pragma once

#include "audio/modules/ModulatorState.h"
#include "audio/modules/Oscillator.h"
#include "audio/modules/ResonantFilter.h"
#include "audio/modules/SamplePlayer.h"
#include "audio/modules/StateVariableFilter.h"
#include "audio/modules/SweptSine.h"
#include "audio/modules/WavetableSequence.h"

namespace vantrel {

// One module's working memory in one voice, zeroed at note-on. Only the member of the
// module's kind is used; stateless kinds leave it untouched.
union ModuleState {
    OscillatorState oscillator;
    ResonantFilterState resonantFilter;
    SweptSineState sweptSine;
    StateVariableFilterState stateVariableFilter;
    SamplePlayerState samplePlayer;
    WavetableSequenceState wavetableSequence;
    ModulatorState modulator;
};

}  // namespace vantrel

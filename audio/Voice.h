#pragma once
#include <cstdint>

#include "audio/ModuleState.h"

namespace vantrel {

constexpr int VoicesPerInstrument = 16;
constexpr int ModulesPerInstrument = 16;

enum VoiceState : int32_t { VoiceFree = 0, VoiceHeld = 1, VoiceReleased = 2 };

// One sounding note of an instrument. Zeroed at note-on.
struct Voice {
    int32_t state;         // VoiceState
    int32_t count;         // samples rendered since note-on; the first sample sees 1
    int32_t releaseStart;  // count at the first released sample; 0 until then
    uint8_t note;          // 0..127
    double level;          // amplitude envelope reached while held; the release starts there
    double increment;      // radians per sample, bend applied
    double baseIncrement;  // NoteIncrementTable[note]
    double velocity;       // 2 x LinearTable[velocity byte]: 0..2
    ModuleState modules[ModulesPerInstrument];
};

}  // namespace vantrel

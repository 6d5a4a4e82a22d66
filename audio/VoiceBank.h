#pragma once
#include <cstdint>

#include "audio/Voice.h"

namespace vantrel {

struct SynthContext;

// An instrument's sound: amplitude envelope, 16 module records and 16 voice slots.
struct VoiceBank {
    uint8_t attack;
    uint8_t decay;
    uint8_t sustain;
    uint8_t release;
    uint8_t bendRange;  // semitones for a full bend, 0..24 (larger values act as 24)
    uint8_t moduleBytes[ModulesPerInstrument * 16];  // also the target block of lane module 0
    Voice voices[VoicesPerInstrument];
    double bend;        // -1..1; applied from the next block on
};

// Takes the first free voice; with all 16 in use the note is dropped (no voice is
// stolen). Notes above 127 have no pitch and are dropped as well.
void noteOn(SynthContext& context, VoiceBank& bank, int note, int velocity);
// Releases every sounding voice of the note; a released voice keeps its release start.
void noteOff(VoiceBank& bank, int note);
void releaseAll(VoiceBank& bank);
void setPitchBend(VoiceBank& bank, double bend);

// Adds one block of all the bank's voices, enveloped, to `out` (128 interleaved frames).
void renderVoices(SynthContext& context, VoiceBank& bank, double* out);

}  // namespace vantrel

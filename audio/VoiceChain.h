#pragma once
#include <cstdint>

#include "audio/ModuleKinds.h"
#include "audio/SynthMath.h"

namespace vantrel {

struct SynthContext;
struct Voice;
struct VoiceBank;

// The instrument's module layout for one block. Kinds and routing live in byte 0 of each
// record, which only controller lanes change (between blocks); modulators write p1..p15.
struct ChainPlan {
    struct Step {
        uint8_t module;
        uint8_t inputMode;
        uint8_t outputMode;
        decltype(ModuleKindInfo::run) run;  // null: routing only
    };
    uint8_t modulators[16];  // modulation modules, highest first
    int modulatorCount = 0;
    Step steps[16];          // modules that run or route, in order
    int stepCount = 0;
};

void planChain(const VoiceBank& bank, ChainPlan& plan);

// Note-on set-up of the voice's module states (after the voice was zeroed).
void initModules(SynthContext& context, VoiceBank& bank, Voice& voice);

// One raw stereo sample of the voice: modulators rewrite their target bytes (modules 15
// down to 0), the signal runs through modules 0..15 with their routing, and the rewritten
// bytes are put back (0..15), so outside this call every byte holds its own value.
Stereo runVoiceChain(SynthContext& context, VoiceBank& bank, Voice& voice, const ChainPlan& plan);
Stereo runVoiceChain(SynthContext& context, VoiceBank& bank, Voice& voice);

}  // namespace vantrel

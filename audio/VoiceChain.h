#pragma once

#include "audio/SynthMath.h"

namespace vantrel {

struct SynthContext;
struct Voice;
struct VoiceBank;

// Note-on set-up of the voice's module states (after the voice was zeroed).
void initModules(SynthContext& context, VoiceBank& bank, Voice& voice);

// One raw stereo sample of the voice: modulators rewrite their target bytes (modules 15
// down to 0), the signal runs through modules 0..15 with their routing, and the rewritten
// bytes are put back (0..15), so outside this call every byte holds its own value.
Stereo runVoiceChain(SynthContext& context, VoiceBank& bank, Voice& voice);

}  // namespace vantrel

/*
 * Returns the voice's velocity as the modulator value.
 */
#include "audio/modules/VelocityModulator.h"

#include "audio/Voice.h"

namespace vantrel {

double modulateVelocity(const Voice& voice) { return voice.velocity; }

}  // namespace vantrel

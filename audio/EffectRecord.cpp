/*
 * Bridges an effect record to its type: createEffect builds state through the EffectTypes table,
 * and processEffect runs that state.
 */
#include "audio/EffectRecord.h"

#include <cstring>

#include "audio/EffectTypes.h"
#include "audio/SynthMath.h"

namespace vantrel {

void createEffect(EffectRecord& effect) {
    if (effect.type < EffectTypeCount) effect.state = EffectTypes[effect.type].create();
}

void processEffect(SynthContext& context, EffectRecord& effect, const double* from, double* to) {
    // Type bytes past 7 get no state, so the block passes through unchanged.
    if (effect.state)
        effect.state->process(context, effect.parameters, from, to);
    else
        std::memcpy(to, from, BlockValues * sizeof(double));
}

}  // namespace vantrel

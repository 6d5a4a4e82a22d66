#include "audio/EffectRecord.h"

#include <cstring>

#include "audio/SynthMath.h"
#include "audio/effects/Delay.h"
#include "audio/effects/Distortion.h"
#include "audio/effects/Flanger.h"
#include "audio/effects/MultibandCompressor.h"
#include "audio/effects/MultibandDelay.h"
#include "audio/effects/MultibandEqualizer.h"
#include "audio/effects/MultibandSaturator.h"
#include "audio/effects/SampleAndHold.h"

namespace vantrel {

namespace {

template <class T>
std::unique_ptr<Effect> make() {
    return std::make_unique<T>();
}

}  // namespace

const EffectTypeInfo EffectTypes[8] = {
    {"delay", 4, make<Delay>},
    {"multiband-compressor", 55, make<MultibandCompressor>},
    {"distortion", 4, make<Distortion>},
    {"sample-and-hold", 1, make<SampleAndHold>},
    {"flanger", 5, make<Flanger>},
    {"multiband-equalizer", 9, make<MultibandEqualizer>},
    {"multiband-delay", 19, make<MultibandDelay>},
    {"multiband-saturator", 18, make<MultibandSaturator>},
};

void createEffect(EffectRecord& effect) {
    if (effect.type < 8) effect.state = EffectTypes[effect.type].create();
}

void processEffect(SynthContext& context, EffectRecord& effect, const double* from, double* to) {
    if (effect.state)
        effect.state->process(context, effect.parameters, from, to);
    else
        std::memcpy(to, from, BlockValues * sizeof(double));
}

}  // namespace vantrel

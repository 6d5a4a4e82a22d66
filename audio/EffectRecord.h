#pragma once
#include <cstdint>
#include <memory>

#include "audio/PatchBankFormat.h"

namespace vantrel {

struct SynthContext;

constexpr int EffectParameterCount = patchbank::EffectParameterBytes;

// An effect type's working state, created zeroed with its record.
class Effect {
public:
    virtual ~Effect() = default;
    // One block of 128 interleaved stereo frames from `from` into `to` (never the same
    // buffer), reading the parameter bytes `p` at every use.
    virtual void process(SynthContext& context, const uint8_t* p, const double* from, double* to) = 0;
};

// One effect of a strip's chain. Controller lanes write into `parameters`.
struct EffectRecord {
    uint8_t type = 0;  // 0..7 (EffectTypes); any other value passes the block through
    uint8_t parameters[EffectParameterCount] = {};
    std::unique_ptr<Effect> state;
};

// Allocates the record's state for its type (nothing for the pass-through types).
void createEffect(EffectRecord& effect);
void processEffect(SynthContext& context, EffectRecord& effect, const double* from, double* to);

}  // namespace vantrel

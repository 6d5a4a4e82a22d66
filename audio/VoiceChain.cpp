/*
 * Turns an instrument's module records into per-sample audio for one voice. planChain reads each
 * record's head byte once per block to list the modulators and the steps that run or route.
 * runVoiceChain lets the modulators rewrite target bytes, passes a signal and an accumulator
 * through the steps, then restores the bytes. All voices of the bank share these bytes, so each
 * sample must put them back before the next voice runs.
 */
#include "audio/VoiceChain.h"

#include <utility>

#include "audio/SynthContext.h"
#include "audio/VoiceBank.h"

namespace vantrel {

namespace {

// Before a module works: signal += accumulator, signal = accumulator, or the two swapped.
enum InputMode { AddAccumulator = 1, TakeAccumulator = 2, SwapIn = 3 };
// After it worked: accumulator = signal, signal += accumulator, or the two swapped.
enum OutputMode { StoreSignal = 1, AddToSignal = 2, SwapOut = 3 };

// The byte a modulator rewrites: p2 mod 15 + 1 of module p1. A module number past the 16
// that exist wraps (p1 mod 16), so a modulator never reaches outside its instrument.
int modulationTarget(const uint8_t* record) {
    // Example: p1 = 18, p2 = 20 picks module 2, offset 6. The offset is always 1..15, so byte 0,
    // holding kind and routing, is never rewritten and a plan stays valid for its block.
    return ModuleRecordSize * (record[1] & 0x0F) + record[2] % 15 + 1;
}

}  // namespace

void planChain(const VoiceBank& bank, ChainPlan& plan) {
    plan.modulatorCount = 0;
    plan.stepCount = 0;
    // Listed from 15 down, so higher modulators write first and lower ones read bytes already
    // rewritten by them.
    for (int m = ModulesPerInstrument - 1; m >= 0; --m)
        if (ModuleKinds[moduleKind(bank.moduleBytes[ModuleRecordSize * m])].pass == ModulePass::Modulation)
            plan.modulators[plan.modulatorCount++] = static_cast<uint8_t>(m);
    for (int m = 0; m < ModulesPerInstrument; ++m) {
        const uint8_t head = bank.moduleBytes[ModuleRecordSize * m];
        const ModuleKindInfo& kind = ModuleKinds[moduleKind(head)];
        const uint8_t in = static_cast<uint8_t>(moduleInputMode(head));
        const uint8_t out = static_cast<uint8_t>(moduleOutputMode(head));
        // A module with no run function and no routing is left out of the steps.
        if (!kind.run && in == 0 && out == 0) continue;
        plan.steps[plan.stepCount++] = {static_cast<uint8_t>(m), in, out, kind.run};
    }
}

void initModules(SynthContext& context, VoiceBank& bank, Voice& voice) {
    for (int m = 0; m < ModulesPerInstrument; ++m) {
        const uint8_t* record = bank.moduleBytes + ModuleRecordSize * m;
        const ModuleKindInfo& kind = ModuleKinds[moduleKind(record[0])];
        if (kind.init) kind.init(context, voice, record, voice.modules[m]);
    }
}

Stereo runVoiceChain(SynthContext& context, VoiceBank& bank, Voice& voice, const ChainPlan& plan) {
    uint8_t* bytes = bank.moduleBytes;
    for (int i = 0; i < plan.modulatorCount; ++i) {
        const int m = plan.modulators[i];
        const uint8_t* record = bytes + ModuleRecordSize * m;
        const ModuleKindInfo& kind = ModuleKinds[moduleKind(record[0])];
        uint8_t& target = bytes[modulationTarget(record)];
        // Each modulator saves the byte before writing it, so when two share a target the first
        // one saved the original value.
        voice.modules[m].modulator.savedByte = target;
        const double mod = kind.modulate(context, voice, record, voice.modules[m]);
        // mod blends the low and high parameter bytes: 0 gives the low byte, 1 the high one, 0.5
        // their mean.
        target = wrapToByte(record[kind.lowParameter] * (1.0 - mod) + record[kind.highParameter] * mod);
    }

    Stereo signal;
    Stereo accumulator;
    for (int i = 0; i < plan.stepCount; ++i) {
        const ChainPlan::Step& step = plan.steps[i];
        switch (step.inputMode) {
            case AddAccumulator: signal.l += accumulator.l; signal.r += accumulator.r; break;
            case TakeAccumulator: signal = accumulator; break;
            case SwapIn: std::swap(signal, accumulator); break;
            default: break;
        }
        if (step.run) step.run(context, voice, bytes + ModuleRecordSize * step.module, voice.modules[step.module], signal);
        switch (step.outputMode) {
            case StoreSignal: accumulator = signal; break;
            case AddToSignal: signal.l += accumulator.l; signal.r += accumulator.r; break;
            case SwapOut: std::swap(signal, accumulator); break;
            default: break;
        }
    }

    // Lowest first, so the byte a modulator saved before any other touched it is written last.
    for (int i = plan.modulatorCount - 1; i >= 0; --i) {
        const int m = plan.modulators[i];
        // Example: modules 9 and 3 target one byte holding v. Module 9 saves v and writes a, then
        // module 3 saves a and writes b. Restoring 3, then 9, leaves v.
        bytes[modulationTarget(bytes + ModuleRecordSize * m)] = voice.modules[m].modulator.savedByte;
    }
    return signal;
}

// Plans afresh on each call; renderVoices plans once per block and calls the other overload.
Stereo runVoiceChain(SynthContext& context, VoiceBank& bank, Voice& voice) {
    ChainPlan plan;
    planChain(bank, plan);
    return runVoiceChain(context, bank, voice, plan);
}

}  // namespace vantrel

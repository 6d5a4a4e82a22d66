#include "audio/VoiceChain.h"

#include <utility>

#include "audio/ModuleKinds.h"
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
    return ModuleRecordSize * (record[1] & 0x0F) + record[2] % 15 + 1;
}

}  // namespace

void initModules(SynthContext& context, VoiceBank& bank, Voice& voice) {
    for (int m = 0; m < ModulesPerInstrument; ++m) {
        const uint8_t* record = bank.moduleBytes + ModuleRecordSize * m;
        const ModuleKindInfo& kind = ModuleKinds[moduleKind(record[0])];
        if (kind.init) kind.init(context, voice, record, voice.modules[m]);
    }
}

Stereo runVoiceChain(SynthContext& context, VoiceBank& bank, Voice& voice) {
    uint8_t* bytes = bank.moduleBytes;
    for (int m = ModulesPerInstrument - 1; m >= 0; --m) {
        const uint8_t* record = bytes + ModuleRecordSize * m;
        const ModuleKindInfo& kind = ModuleKinds[moduleKind(record[0])];
        if (kind.pass != ModulePass::Modulation) continue;
        ModulatorState& state = voice.modules[m].modulator;
        uint8_t& target = bytes[modulationTarget(record)];
        state.savedByte = target;
        const double mod = kind.modulate(context, voice, record, voice.modules[m]);
        target = wrapToByte(record[kind.lowParameter] * (1.0 - mod) + record[kind.highParameter] * mod);
    }

    Stereo signal;
    Stereo accumulator;
    for (int m = 0; m < ModulesPerInstrument; ++m) {
        const uint8_t* record = bytes + ModuleRecordSize * m;
        const uint8_t head = record[0];
        switch (moduleInputMode(head)) {
            case AddAccumulator: signal.l += accumulator.l; signal.r += accumulator.r; break;
            case TakeAccumulator: signal = accumulator; break;
            case SwapIn: std::swap(signal, accumulator); break;
            default: break;
        }
        const ModuleKindInfo& kind = ModuleKinds[moduleKind(head)];
        if (kind.run) kind.run(context, voice, record, voice.modules[m], signal);
        switch (moduleOutputMode(head)) {
            case StoreSignal: accumulator = signal; break;
            case AddToSignal: signal.l += accumulator.l; signal.r += accumulator.r; break;
            case SwapOut: std::swap(signal, accumulator); break;
            default: break;
        }
    }

    for (int m = 0; m < ModulesPerInstrument; ++m) {
        const uint8_t* record = bytes + ModuleRecordSize * m;
        if (ModuleKinds[moduleKind(record[0])].pass != ModulePass::Modulation) continue;
        bytes[modulationTarget(record)] = voice.modules[m].modulator.savedByte;
    }
    return signal;
}

}  // namespace vantrel

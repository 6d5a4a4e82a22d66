#include "audio/ModuleKinds.h"

#include "audio/ModuleState.h"
#include "audio/SynthContext.h"
#include "audio/Voice.h"
#include "audio/modules/Clipper.h"
#include "audio/modules/EnvelopeModulator.h"
#include "audio/modules/LfoModulator.h"
#include "audio/modules/Saturator.h"
#include "audio/modules/SineFolder.h"
#include "audio/modules/VelocityModulator.h"

namespace vantrel {

namespace {

using Record = const uint8_t*;

void oscillatorInit(SynthContext& c, const Voice&, Record p, ModuleState& s) { initOscillator(c, p, s.oscillator); }
void oscillatorRun(SynthContext& c, const Voice& v, Record p, ModuleState& s, Stereo& x) {
    runOscillator(c, v, p, s.oscillator, x);
}
void resonantFilterRun(SynthContext& c, const Voice& v, Record p, ModuleState& s, Stereo& x) {
    runResonantFilter(c, v, p, s.resonantFilter, x);
}
void sweptSineRun(SynthContext& c, const Voice& v, Record p, ModuleState& s, Stereo& x) {
    runSweptSine(c, v, p, s.sweptSine, x);
}
void clipperRun(SynthContext& c, const Voice&, Record p, ModuleState&, Stereo& x) { runClipper(*c.tables, p, x); }
void sineFolderRun(SynthContext& c, const Voice&, Record p, ModuleState&, Stereo& x) { runSineFolder(*c.tables, p, x); }
void saturatorRun(SynthContext& c, const Voice&, Record p, ModuleState&, Stereo& x) { runSaturator(*c.tables, p, x); }
void stateVariableFilterRun(SynthContext& c, const Voice&, Record p, ModuleState& s, Stereo& x) {
    runStateVariableFilter(*c.tables, p, s.stateVariableFilter, x);
}
void samplePlayerInit(SynthContext& c, const Voice& v, Record p, ModuleState& s) {
    initSamplePlayer(c, v, p, s.samplePlayer);
}
void samplePlayerRun(SynthContext& c, const Voice& v, Record p, ModuleState& s, Stereo& x) {
    runSamplePlayer(c, v, p, s.samplePlayer, x);
}
void wavetableSequenceRun(SynthContext& c, const Voice&, Record p, ModuleState& s, Stereo& x) {
    runWavetableSequence(c, p, s.wavetableSequence, x);
}
double lfoModulate(SynthContext& c, const Voice&, Record p, ModuleState& s) { return modulateLfo(c, p, s.modulator); }
double envelopeModulate(SynthContext& c, const Voice& v, Record p, ModuleState& s) {
    return modulateEnvelope(*c.tables, v, p, s.modulator);
}
double velocityModulate(SynthContext&, const Voice& v, Record, ModuleState&) { return modulateVelocity(v); }

constexpr ModulePass None = ModulePass::None;
constexpr ModulePass Signal = ModulePass::Signal;
constexpr ModulePass Modulation = ModulePass::Modulation;

}  // namespace

const ModuleKindInfo ModuleKinds[16] = {
    {"none", None, {}, nullptr, nullptr, nullptr, 0, 0},
    {"oscillator", Signal,
     {"waveform", "combine", "fine", "semitone", "pan", "amplitude", "phase"},
     oscillatorInit, oscillatorRun, nullptr, 0, 0},
    {"resonant-filter", Signal,
     {"cutoff", "resonance", "highpass", "start-cutoff", "peak-cutoff", "attack", "decay"},
     nullptr, resonantFilterRun, nullptr, 0, 0},
    {"swept-sine", Signal, {"sweep", "end-hz", "amplitude", "semitone"}, nullptr, sweptSineRun, nullptr, 0, 0},
    {"clipper", Signal, {"drive", "level"}, nullptr, clipperRun, nullptr, 0, 0},
    {"sine-folder", Signal, {"drive", "level"}, nullptr, sineFolderRun, nullptr, 0, 0},
    {"lfo", Modulation,
     {"module", "parameter", "high", "low", "rate", "waveform"},
     nullptr, nullptr, lfoModulate, 4, 3},
    {"envelope", Modulation,
     {"module", "parameter", "high", "low", "attack", "decay", "hold", "release", "level", "velocity"},
     nullptr, nullptr, envelopeModulate, 4, 3},
    {"saturator", Signal, {"gain", "drive", "output"}, nullptr, saturatorRun, nullptr, 0, 0},
    {"state-variable-filter", Signal, {"cutoff", "highpass"}, nullptr, stateVariableFilterRun, nullptr, 0, 0},
    {"sample-player", Signal,
     {"instrument", "gain", "fine", "semitone", "pan"},
     samplePlayerInit, samplePlayerRun, nullptr, 0, 0},
    {"velocity", Modulation, {"module", "parameter", "at-zero", "at-one"}, nullptr, nullptr, velocityModulate, 3, 4},
    {"wavetable-sequence", Signal, {"first", "last", "gain", "pan"}, nullptr, wavetableSequenceRun, nullptr, 0, 0},
    {"none-13", None, {}, nullptr, nullptr, nullptr, 0, 0},
    {"none-14", None, {}, nullptr, nullptr, nullptr, 0, 0},
    {"none-15", None, {}, nullptr, nullptr, nullptr, 0, 0},
};

}  // namespace vantrel

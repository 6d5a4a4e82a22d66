/*
 * Binds each of the 16 module kinds to its parameter layout and to the functions the voice chain
 * calls. The adapters give every kind the same init, run and modulate signatures, and each one
 * picks its own member of the ModuleState union. This lets the chain call through ModuleKinds by
 * kind number alone. Only the oscillator and the sample player need note-on set-up, and kinds 0
 * and 13..15 carry no parameters or functions. A modulator returns m, and its lowParameter and
 * highParameter name the two record bytes that the target blends between.
 */
#include "audio/ModuleKinds.h"

#include "audio/ModuleState.h"
#include "audio/SynthContext.h"
#include "audio/Voice.h"
#include "audio/Waveform.h"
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
// Signal adapters take the voice's stereo sample by reference and hand it to the kind's run
// function.
void oscillatorRun(SynthContext& c, const Voice& v, Record p, ModuleState& s, Stereo& x) {
    runOscillator(c, v, p, s.oscillator, x);
}
void resonantFilterRun(SynthContext& c, const Voice& v, Record p, ModuleState& s, Stereo& x) {
    runResonantFilter(c, v, p, s.resonantFilter, x);
}
void sweptSineRun(SynthContext& c, const Voice& v, Record p, ModuleState& s, Stereo& x) {
    runSweptSine(c, v, p, s.sweptSine, x);
}
// Stateless kinds ignore the voice and their state slot; they work from the parameter bytes and
// the shared tables alone.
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
// The wavetable sequence ignores the voice and reads only the context, its bytes and its own
// state.
void wavetableSequenceRun(SynthContext& c, const Voice&, Record p, ModuleState& s, Stereo& x) {
    runWavetableSequence(c, p, s.wavetableSequence, x);
}
// With lowParameter 4 and highParameter 3, m = 0 sets the target to p4 (low) and m = 1 sets it to
// p3 (high); the envelope uses the same pair.
double lfoModulate(SynthContext& c, const Voice&, Record p, ModuleState& s) { return modulateLfo(c, p, s.modulator); }
double envelopeModulate(SynthContext& c, const Voice& v, Record p, ModuleState& s) {
    return modulateEnvelope(*c.tables, v, p, s.modulator);
}
// Velocity reads neither parameter bytes nor state; m = 0 gives p3 (at-zero) and m = 1 gives p4
// (at-one).
double velocityModulate(SynthContext&, const Voice& v, Record, ModuleState&) { return modulateVelocity(v); }

constexpr ModulePass None = ModulePass::None;
constexpr ModulePass Signal = ModulePass::Signal;
constexpr ModulePass Modulation = ModulePass::Modulation;

}  // namespace

// The default waveform byte for both the oscillator and the LFO.
constexpr uint8_t Sine = waveformselector::Sine;

// Parameters: name, default, highest value.
const ModuleKindInfo ModuleKinds[16] = {
    {"none", None, {}, nullptr, nullptr, nullptr, 0, 0},
    {"oscillator", Signal,
     {{"waveform", Sine, 255}, {"combine", 0, 255},
      {"fine", 128, 255},  // 128 is 0.02 % sharp, 127 as flat; no byte is exact
      {"semitone", 24, 255}, {"pan", 128, 255}, {"amplitude", 255, 255}, {"phase", 0, 255}},
     oscillatorInit, oscillatorRun, nullptr, 0, 0},
    {"resonant-filter", Signal,
     {{"cutoff", 128, 255}, {"resonance", 0, 255}, {"highpass", 0, 255}, {"start-cutoff", 128, 255},
      {"peak-cutoff", 128, 255}, {"attack", 0, 255}, {"decay", 0, 255}},
     nullptr, resonantFilterRun, nullptr, 0, 0},
    {"swept-sine", Signal, {{"sweep", 35, 255}, {"end-hz", 40, 255}, {"amplitude", 255, 255}, {"semitone", 24, 255}},
     nullptr, sweptSineRun, nullptr, 0, 0},
    {"clipper", Signal, {{"drive", 0, 255}, {"level", 255, 255}}, nullptr, clipperRun, nullptr, 0, 0},
    {"sine-folder", Signal, {{"drive", 64, 255}, {"level", 255, 255}}, nullptr, sineFolderRun, nullptr, 0, 0},
    {"lfo", Modulation,
     {{"module", 0, 15}, {"parameter", 0, 255}, {"high", 255, 255}, {"low", 0, 255}, {"rate", 64, 255},
      {"waveform", Sine, 255}},
     nullptr, nullptr, lfoModulate, 4, 3},
    {"envelope", Modulation,
     {{"module", 0, 15}, {"parameter", 0, 255}, {"high", 255, 255}, {"low", 0, 255}, {"attack", 0, 255},
      {"decay", 64, 255}, {"hold", 0, 255}, {"release", 0, 255}, {"level", 0, 255}, {"velocity", 0, 255}},
     nullptr, nullptr, envelopeModulate, 4, 3},
    {"saturator", Signal, {{"gain", 127, 255}, {"drive", 0, 255}, {"output", 127, 255}}, nullptr, saturatorRun,
     nullptr, 0, 0},
    {"state-variable-filter", Signal, {{"cutoff", 128, 255}, {"highpass", 0, 255}}, nullptr, stateVariableFilterRun,
     nullptr, 0, 0},
    {"sample-player", Signal,
     {{"instrument", 0, 255}, {"gain", 127, 255}, {"fine", 128, 255}, {"semitone", 24, 255}, {"pan", 128, 255}},
     samplePlayerInit, samplePlayerRun, nullptr, 0, 0},
    {"velocity", Modulation, {{"module", 0, 15}, {"parameter", 0, 255}, {"at-zero", 0, 255}, {"at-one", 255, 255}},
     nullptr, nullptr, velocityModulate, 3, 4},
    {"wavetable-sequence", Signal, {{"first", 0, 15}, {"last", 0, 15}, {"gain", 127, 255}, {"pan", 128, 255}},
     nullptr, wavetableSequenceRun, nullptr, 0, 0},
    {"none-13", None, {}, nullptr, nullptr, nullptr, 0, 0},
    {"none-14", None, {}, nullptr, nullptr, nullptr, 0, 0},
    {"none-15", None, {}, nullptr, nullptr, nullptr, 0, 0},
};

}  // namespace vantrel

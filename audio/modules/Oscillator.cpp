/*
 * Produces a panned waveform at the voice's pitch and merges it into the signal by the mode in
 * record byte 2. initOscillator sets the starting phase from byte 7. Each runOscillator call
 * advances the phase by the voice's increment times a semitone step and a detune factor, scales
 * the waveform by byte 6, and pans it by byte 5.
 */
#include "audio/modules/Oscillator.h"

#include "audio/SynthContext.h"
#include "audio/Voice.h"
#include "audio/Waveform.h"

namespace vantrel {

namespace {

// These are the values of record byte 2; any other value, 0 included, adds the output.
enum Combine { Subtract = 1, Multiply = 2, BitCombine = 3, Replace = 4 };

// A value as an 8-bit pattern: -1 -> 0, 0 -> 127, 1 -> 254.
int bitPattern(double v) { return (wrapToByte(127.0 * v) + 127) & 0xFF; }

}  // namespace

void initOscillator(SynthContext& context, const uint8_t* p, OscillatorState& state) {
    state.phase = roundToFloat(TwoPi * context.tables->LinearTable[p[7]]);
}

void runOscillator(SynthContext& context, const Voice& voice, const uint8_t* p,
                   OscillatorState& state, Stereo& x) {
    const LookupTables& t = *context.tables;
    // p4 = 24 is the written pitch; p3 detunes by up to ±5 %.
    const double inc = voice.increment * t.SemitoneTable[p[4] % 49] *
                       (0.1f * (t.LinearTable[p[3]] - 0.5) + 1.0);
    // The loop that follows wraps the phase even when the increment exceeds 2π.
    state.phase += inc;
    while (state.phase > TwoPi) state.phase -= TwoPi;
    const double a = waveform(context, state.phase, p[1]) * t.SquareTable[p[6]] * 0.5;
    const double oL = a * t.PanLeftTable[p[5]];
    const double oR = a * t.PanRightTable[p[5]];
    switch (p[2]) {
        case Subtract: x.l -= oL; x.r -= oR; break;
        case Multiply: x.l *= oL; x.r *= oR; break;
        case BitCombine:
            // Each channel and the oscillator's output become 8-bit patterns, which are XORed and
            // mapped back through the bipolar table.
            x.l = t.BipolarTable[bitPattern(x.l) ^ bitPattern(oL)];
            x.r = t.BipolarTable[bitPattern(x.r) ^ bitPattern(oR)];
            break;
        // The factor 2 offsets the 0.5 built into the amplitude a.
        case Replace: x.l = 2.0 * oL; x.r = 2.0 * oR; break;
        default: x.l += oL; x.r += oR; break;
    }
}

}  // namespace vantrel

#pragma once

namespace vantrel {

// Parameter bytes become numbers only through these tables (i = 0..255, x = i / 255).
struct LookupTables {
    double LinearTable[256];         // x: levels, mixes, sustain
    double SquareTable[256];         // x^2: times, amounts
    double BipolarTable[256];        // 2x - 1: the oscillator's bit-combining mode
    double GainTable[256];           // 10^((i - 127) / 127): 0.1 .. 1 (at 127) .. 10.18
    double SmoothingTable[256];      // one-pole coefficients, tenfold change in 10 ms .. 500 ms
    double CurveTable[256];          // sin(π/2 x^2): filter coefficients
    double PanLeftTable[256];        // sqrt(1 - x): equal-power pan
    double PanRightTable[256];       // sqrt(x)
    double NoteIncrementTable[128];  // radians per sample; note 69 is 440 Hz
    double SemitoneTable[49];        // ratios from two octaves down (0) to two octaves up (48)
};

void buildTables(LookupTables& tables);

// The one shared set, built on first use and read-only afterwards.
const LookupTables& lookupTables();

}  // namespace vantrel

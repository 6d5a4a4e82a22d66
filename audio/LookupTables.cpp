/*
 * Fills the parameter lookup tables from their closed forms and hands out one shared copy, built
 * on the first call.
 */
#include "audio/LookupTables.h"

#include <cmath>

#include "audio/SynthMath.h"

namespace vantrel {

void buildTables(LookupTables& t) {
    // ln 10 over the time constant: a tenfold change in 0.01 + 0.49 x^2 seconds.
    const double ln10 = 2.3025851f;
    for (int i = 0; i < 256; ++i) {
        const double x = i / 255.0;
        t.LinearTable[i] = x;
        t.SquareTable[i] = x * x;
        t.BipolarTable[i] = 2.0 * x - 1.0;
        t.GainTable[i] = std::pow(10.0, roundToFloat((i - 127) / 127.0));
        // With T = 0.01 + 0.49 x² seconds, y = ln 10 / (SampleRate T) per sample, so a one-pole
        // with coefficient 1 - e^-y covers a tenfold change in T: 10 ms at i = 0 and 500 ms at i =
        // 255.
        const double y = roundToFloat((1.0 / SampleRate) * ln10 / (0.01f + 0.49f * x * x));
        t.SmoothingTable[i] = 1.0 - std::exp(-y);
        t.CurveTable[i] = std::sin(roundToFloat(Pi / 2.0 * x * x));
        t.PanLeftTable[i] = std::sqrt(roundToFloat(1.0 - x));
        t.PanRightTable[i] = std::sqrt(roundToFloat(x));
    }
    // 2π x 440 / 44100 with π in single precision: note 69's increment.
    for (int n = 0; n < 128; ++n)
        t.NoteIncrementTable[n] = 0.06268937885761261 / std::exp2(roundToFloat((69 - n) / 12.0));
    // i = 24 gives ratio 1, i = 0 gives one quarter and i = 48 gives four.
    for (int i = 0; i < 49; ++i) t.SemitoneTable[i] = 1.0 / std::exp2(roundToFloat((24 - i) / 12.0));
}

const LookupTables& lookupTables() {
    static const LookupTables tables = [] {
        LookupTables built{};
        buildTables(built);
        return built;
    }();
    return tables;
}

}  // namespace vantrel

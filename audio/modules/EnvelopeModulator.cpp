/*
 * Returns one sample of an envelope modulator. Each call advances the state's counter, which falls
 * in a rising, falling, holding or releasing segment; the segment lengths come from record bytes 5
 * to 8 and the hold level from byte 9.
 */
#include "audio/modules/EnvelopeModulator.h"

#include "audio/LookupTables.h"
#include "audio/SynthMath.h"
#include "audio/Voice.h"

namespace vantrel {

double modulateEnvelope(const LookupTables& t, const Voice& voice, const uint8_t* p,
                        ModulatorState& s) {
    s.counter += 1;
    // Segment lengths up to 5 s, kept as single-precision values.
    const float a = static_cast<float>(EnvelopeSpan * t.SquareTable[p[5]]);
    const float b = static_cast<float>(EnvelopeSpan * t.SquareTable[p[6]]);
    const float c = static_cast<float>(EnvelopeSpan * t.SquareTable[p[7]]);
    const float d = static_cast<float>(EnvelopeSpan * t.SquareTable[p[8]]);
    const float e = static_cast<float>(t.SquareTable[p[9]]);
    const float f = static_cast<float>(s.counter);
    double m;
    // The segments are tested in order, so a zero-length segment is skipped. The counter is
    // already 1 on the first call; with a = 100 samples, f = 50 gives m = 0.5.
    if (f <= a)
        m = static_cast<float>(double(f) / a);
    else if (f <= a + b)
        m = static_cast<float>(1.0 + (double(e) - 1.0) * (double(f) - a) / b);
    else if (f <= a + b + c)
        m = e;
    else if (f <= a + b + c + d)
        m = static_cast<float>(double(e) * (1.0 - (double(f) - a - b - c) / d));
    else
        m = 0.0;
    const double amount = t.LinearTable[p[10]];
    // An amount of 0 returns m unchanged; an amount of 1 scales m fully by the velocity.
    return m * (voice.velocity * amount + (1.0 - amount));
}

}  // namespace vantrel

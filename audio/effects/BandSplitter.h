#pragma once

#include "audio/LookupTables.h"
#include "audio/SynthMath.h"

namespace vantrel {

// Splits each stereo frame into eight bands with three cascaded one-poles per band edge
// (corners near 3.8 Hz, 65 Hz, 336 Hz, 1.09 kHz, 2.80 kHz, 6.35 kHz, 14.3 kHz), lets a
// band function work on each and sums them again. The band function f(band, frame) sees
// band -1 (the input, before splitting), 0..7 (the bands) and 8 (their sum, the output).
class BandSplitter {
public:
    static constexpr int Edges = 7;

    template <class BandFunction>
    void process(const LookupTables& t, const double* from, double* to, BandFunction&& f) {
        double a[Edges];
        for (int b = 0; b < Edges; ++b) {
            const double c = t.CurveTable[31 + 32 * b];
            a[b] = c * c;
        }
        for (int i = 0; i < TickFrames; ++i) {
            Stereo x{from[2 * i], from[2 * i + 1]};
            f(-1, x);
            Stereo rem = x;
            Stereo sum{0.0, 0.0};
            for (int b = 0; b < Edges; ++b) {
                Stereo band{lowPass(a[b], rem.l, stages_[b][0]), lowPass(a[b], rem.r, stages_[b][1])};
                rem.l = rem.l + Epsilon - band.l;
                rem.r = rem.r + Epsilon - band.r;
                f(b, band);
                sum.l += band.l;
                sum.r += band.r;
            }
            f(7, rem);
            sum.l += rem.l;
            sum.r += rem.r;
            f(8, sum);
            to[2 * i] = sum.l;
            to[2 * i + 1] = sum.r;
        }
    }

private:
    static double lowPass(double a, double x, double (&s)[3]) {
        s[0] = s[0] + a * (x - s[0]) + Epsilon;
        s[1] = s[1] + a * (s[0] - s[1]) + Epsilon;
        s[2] = s[2] + a * (s[1] - s[2]) + Epsilon;
        return s[2] + Epsilon;
    }

    double stages_[Edges][2][3] = {};  // edge, channel, one-pole
};

}  // namespace vantrel

/*
 * Checks the synthesizer's shared lookup tables, reached through lookupTables(), in three passes.
 * The first sweeps whole tables: each case computes how far an entry is from a relation to its
 * index or to another table. The second compares a few inner entries with values worked out by
 * hand. The third pins the landmark values the rest of the synthesizer relies on. Every
 * expectation streams a case name or reason, and the sweep also streams the entry index, so a
 * failure points straight at the table and the entry.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "audio/LookupTables.h"

namespace vantrel {
namespace {

// One table-wide property: the lambda gives a signed distance from the property, and the sweep
// compares it to zero within the tolerance.
struct EntryCase {
    const char* name;
    // Number of indices the lambda is called with, starting at 0. It must keep every entry the
    // lambda reads in range, so cases that read an offset entry use fewer indices than the table
    // holds.
    int size;
    // How far entry i is from what the table is for: 0 when it holds.
    std::function<double(const LookupTables& t, int i)> error;
    // Absolute bound on the error returned for every entry of this case.
    double tolerance;
};

// Every entry against a property of its table, in single-precision accuracy (the tables
// round some arguments to single precision).
TEST(LookupTables, EveryEntryHasItsTablesProperty) {
    const LookupTables& t = lookupTables();
    // The sizes keep each read inside its table. The gain factor-of-ten case stops at 128 so i +
    // 127 reaches 254, the note octave case at 116 so n + 12 reaches 127, and the semitone cases
    // at 37 and 48 so i + 12 and i + 1 reach 48.
    const EntryCase cases[] = {
        {"linear steps evenly from 0", 256, [](const LookupTables& t, int i) { return t.LinearTable[i] * 255.0 - i; },
         1e-10},
        {"square is linear squared", 256,
         [](const LookupTables& t, int i) { return t.SquareTable[i] - t.LinearTable[i] * t.LinearTable[i]; }, 1e-7},
        {"bipolar is linear stretched over -1..1", 256,
         [](const LookupTables& t, int i) { return t.BipolarTable[i] - (2.0 * t.LinearTable[i] - 1.0); }, 1e-7},
        {"gain bytes around 127 are reciprocal", 255,
         [](const LookupTables& t, int i) { return t.GainTable[i] * t.GainTable[254 - i] - 1.0; }, 1e-6},
        {"gain: 127 bytes are a factor of ten", 128,
         [](const LookupTables& t, int i) { return t.GainTable[i + 127] / t.GainTable[i] - 10.0; }, 1e-5},
        {"smoothing: a tenfold change in 10 ms + 490 ms x^2", 256,
         [](const LookupTables& t, int i) {
             // The exponent is the number of samples in which (1 - c)^n falls to 0.1: 441 (10 ms)
             // at x = 0 and 441 + 21609 = 22050 (500 ms) at x = 1.
             const double x = i / 255.0;
             return std::pow(1.0 - t.SmoothingTable[i], 441.0 + 21609.0 * x * x) - 0.1;
         },
         1e-5},
        {"curve: arcsine of the entry goes with x^2 over a quarter turn", 256,
         [](const LookupTables& t, int i) {
             // min keeps asin inside its domain. Dividing by asin(1) = pi/2 turns the angle into a
             // fraction of a quarter turn, which must equal x^2. The wider 2e-4 tolerance allows
             // for asin's steep slope near 1, which magnifies small rounding in the top entries.
             return std::asin(std::min(t.CurveTable[i], 1.0)) / std::asin(1.0) - (i / 255.0) * (i / 255.0);
         },
         2e-4},
        {"pan has equal power", 256,
         [](const LookupTables& t, int i) {
             // Equal power means left^2 + right^2 = 1 at every pan byte.
             return t.PanLeftTable[i] * t.PanLeftTable[i] + t.PanRightTable[i] * t.PanRightTable[i] - 1.0;
         },
         1e-6},
        {"pan is mirrored", 256,
         [](const LookupTables& t, int i) { return t.PanLeftTable[i] - t.PanRightTable[255 - i]; }, 1e-7},
        {"notes 12 apart are an octave", 116,
         [](const LookupTables& t, int n) { return t.NoteIncrementTable[n + 12] / t.NoteIncrementTable[n] - 2.0; }, 1e-6},
        {"semitones 12 apart are an octave", 37,
         [](const LookupTables& t, int i) { return t.SemitoneTable[i + 12] / t.SemitoneTable[i] - 2.0; }, 1e-6},
        {"neighbouring semitones are 2^(1/12) apart", 48,
         [](const LookupTables& t, int i) { return t.SemitoneTable[i + 1] / t.SemitoneTable[i] - 1.0594630943592953; },
         1e-6},
    };
    for (const EntryCase& c : cases) {
        // The error is computed once per entry, and a failure names both the case and the index.
        for (int i = 0; i < c.size; ++i) EXPECT_NEAR(c.error(t, i), 0.0, c.tolerance) << c.name << ", entry " << i;
    }
}

// Entries between the ends, worked out by hand from what each table is for.
TEST(LookupTables, InnerEntriesHoldTheirValues) {
    // Byte 51 is chosen because 51 / 255 is exactly 0.2, which makes the square (0.04) and bipolar
    // (-0.6) values exact. The curve row uses (128/255)^2 = 0.251961 inside the sine.
    const LookupTables& t = lookupTables();
    struct Row {
        double actual, expected, tolerance;
        const char* why;
    } rows[] = {
        {t.LinearTable[51], 0.2, 1e-12, "51 / 255"},
        {t.SquareTable[51], 0.04, 1e-8, "0.2 squared"},
        {t.BipolarTable[51], -0.6, 1e-7, "2 x 0.2 - 1"},
        {t.GainTable[254], 10.0, 1e-5, "127 bytes above unity: +20 dB"},
        {t.CurveTable[128], 0.385533, 1e-6, "sin(pi/2 x 0.251961)"},
        {t.PanLeftTable[64], 0.865459, 1e-6, "sqrt(191 / 255)"},
        {t.NoteIncrementTable[60], 0.0372753, 1e-7, "middle C, 261.626 Hz: 2 pi x 261.626 / 44100"},
        {t.SemitoneTable[31], 1.498307, 1e-6, "a fifth up: 2^(7/12)"},
    };
    // Each row carries its own tolerance, from 1e-12 for the linear table to 1e-5 for gain.
    for (const Row& r : rows) EXPECT_NEAR(r.actual, r.expected, r.tolerance) << r.why;
}

// Values the rest of the synthesizer leans on, by hand.
TEST(LookupTables, LandmarksHoldExactly) {
    // A zero tolerance demands bit-exact values for unity gain, the written pitch and its octaves,
    // and the silenced pan. Gain byte 255 is 128 bytes above unity, so it is 10^(128/127), about
    // 10.18. The note row converts radians per sample back to hertz with 2π in single precision,
    // the same value the synthesizer uses.
    const LookupTables& t = lookupTables();
    struct Row {
        double actual, expected, tolerance;
        const char* why;
    } rows[] = {
        {t.GainTable[127], 1.0, 0.0, "gain byte 127 is unity"},
        {t.GainTable[0], 0.1, 1e-9, "gain byte 0 is -20 dB"},
        {t.GainTable[255], 10.18, 0.01, "gain byte 255 is about +20.2 dB"},
        {t.SemitoneTable[24], 1.0, 0.0, "semitone 24 is the written pitch"},
        {t.SemitoneTable[12], 0.5, 0.0, "an octave down"},
        {t.SemitoneTable[48], 4.0, 0.0, "two octaves up"},
        {t.NoteIncrementTable[69] * 44100.0 / 6.2831854820251465, 440.0, 1e-5, "note 69 is 440 Hz"},
        {t.PanLeftTable[255], 0.0, 0.0, "pan 255 silences the left side"},
        {t.CurveTable[255], 1.0, 1e-12, "full cutoff coefficient"},
        // A tenfold decay: (1 - c)^n = 0.1 after 10 ms (n = 441) at byte 0, 500 ms at 255.
        {std::pow(1.0 - t.SmoothingTable[0], 441.0), 0.1, 1e-4, "10 ms time constant"},
        {std::pow(1.0 - t.SmoothingTable[255], 22050.0), 0.1, 1e-4, "500 ms time constant"},
    };
    // EXPECT_NEAR with zero tolerance passes only on equality, so the exact rows need no separate
    // checks.
    for (const Row& r : rows) EXPECT_NEAR(r.actual, r.expected, r.tolerance) << r.why;
}

}  // namespace
}  // namespace vantrel

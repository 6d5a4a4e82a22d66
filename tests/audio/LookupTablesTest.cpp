#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "audio/LookupTables.h"

namespace vantrel {
namespace {

const double kPi = 3.14159265358979;

struct TableCase {
    const char* name;
    const double* table;
    int size;
    std::function<double(int)> formula;
};

// Every entry against its formula, evaluated here in plain double precision: the tables
// round some arguments to single precision, so they agree to single-precision accuracy.
TEST(LookupTables, EveryEntryMatchesItsFormula) {
    const LookupTables& t = lookupTables();
    const TableCase cases[] = {
        {"linear", t.LinearTable, 256, [](int i) { return i / 255.0; }},
        {"square", t.SquareTable, 256, [](int i) { return std::pow(i / 255.0, 2); }},
        {"bipolar", t.BipolarTable, 256, [](int i) { return 2.0 * i / 255.0 - 1.0; }},
        {"gain", t.GainTable, 256, [](int i) { return std::pow(10.0, (i - 127) / 127.0); }},
        {"smoothing", t.SmoothingTable, 256,
         [](int i) {
             const double x = i / 255.0;
             return 1.0 - std::exp(-(std::log(10.0) / 44100.0) / (0.01 + 0.49 * x * x));
         }},
        {"curve", t.CurveTable, 256, [](int i) { return std::sin(kPi / 2 * std::pow(i / 255.0, 2)); }},
        {"pan left", t.PanLeftTable, 256, [](int i) { return std::sqrt(1.0 - i / 255.0); }},
        {"pan right", t.PanRightTable, 256, [](int i) { return std::sqrt(i / 255.0); }},
        {"note increment", t.NoteIncrementTable, 128,
         [](int n) { return 2 * kPi * 440.0 * std::pow(2.0, (n - 69) / 12.0) / 44100.0; }},
        {"semitone", t.SemitoneTable, 49, [](int i) { return std::pow(2.0, (i - 24) / 12.0); }},
    };
    for (const TableCase& c : cases) {
        for (int i = 0; i < c.size; ++i) {
            const double expected = c.formula(i);
            EXPECT_NEAR(c.table[i], expected, 3e-7 * std::fabs(expected) + 1e-9) << c.name << " entry " << i;
        }
    }
}

// Values the rest of the synthesizer leans on, by hand.
TEST(LookupTables, LandmarksHoldExactly) {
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
    for (const Row& r : rows) EXPECT_NEAR(r.actual, r.expected, r.tolerance) << r.why;
}

}  // namespace
}  // namespace vantrel

/*
 * Fills one of the patch bank's wavetables from a 'wavetable' statement. The values come either
 * from explicit signed bytes or from summed sine harmonics normalized to a peak of 127. The table
 * is marked defined, with its line, only once it has been filled without error. Until then it
 * stays undefined, so a later statement can still define that index.
 */
#include "tools/song/WavetableStatement.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace vantrel::song {

void wavetableStatement(PatchBankRecords& records, const Statement& s, Diagnostics& d) {
    long index = -1;
    // The index is parsed before the mode word, and at least both must be present.
    if (s.tokens.size() < 3 || !parseInteger(s.tokens[1], index) || index < 0) {
        d.error(s.line, "expected 'wavetable 0..15 harmonics A1 A2 ...' or 'wavetable 0..15 bytes V0 .. V511'");
        return;
    }
    if (index >= WavetableCount) {
        d.error(s.line, "wavetable index " + s.tokens[1] + " is outside 0.." + std::to_string(WavetableCount - 1));
        return;
    }
    // Each index may be defined only once, and the error names the earlier line.
    if (records.wavetableDefined[index]) {
        d.error(s.line, "wavetable " + s.tokens[1] + " is already defined on line " +
                          std::to_string(records.wavetableLines[index]));
        return;
    }
    std::array<int8_t, WavetableLength>& table = records.wavetables[index];
    if (s.tokens[2] == "bytes") {
        // The bytes form needs exactly WavetableLength values after the word.
        if (s.tokens.size() != 3 + WavetableLength) {
            d.error(s.line, "a wavetable holds " + std::to_string(WavetableLength) + " values, not " + std::to_string(s.tokens.size() - 3));
            return;
        }
        for (int i = 0; i < WavetableLength; ++i) {
            long v = 0;
            if (!parseInteger(s.tokens[3 + i], v) || v < -128 || v > 127) {
                d.error(s.line, "wavetable value " + s.tokens[3 + i] + " is outside -128..127");
                return;
            }
            table[i] = static_cast<int8_t>(v);
        }
    } else if (s.tokens[2] == "harmonics") {
        // Partial k has amplitude a_k; the sum is scaled so that its peak is 127.
        std::vector<double> amps;
        for (size_t i = 3; i < s.tokens.size(); ++i) {
            double a = 0;
            if (!parseReal(s.tokens[i], a)) {
                d.error(s.line, "cannot read harmonic amplitude '" + s.tokens[i] + "'");
                return;
            }
            amps.push_back(a);
        }
        std::array<double, WavetableLength> sum{};
        double peak = 0;
        for (int i = 0; i < WavetableLength; ++i) {
            for (size_t k = 0; k < amps.size(); ++k) {
                // Harmonic k+1 completes k+1 cycles across the table. For example, a single
                // amplitude of 1 gives one sine cycle.
                sum[i] += amps[k] * std::sin(2 * std::numbers::pi * static_cast<double>((k + 1) * i) / WavetableLength);
            }
            peak = std::max(peak, std::abs(sum[i]));
        }
        // An empty amplitude list, all zeros or harmonics that cancel leave no peak to normalize
        // by.
        if (peak < 1e-9) {
            d.error(s.line, "wavetable " + s.tokens[1] + " has no harmonic above 0");
            return;
        }
        // Dividing by the absolute peak makes the largest magnitude exactly ±127. For example, a
        // sum peaking at 2 is scaled by 63.5.
        for (int i = 0; i < WavetableLength; ++i) table[i] = static_cast<int8_t>(std::lround(127.0 * sum[i] / peak));
    } else {
        d.error(s.line, "a wavetable is given as 'harmonics' or 'bytes', not '" + s.tokens[2] + "'");
        return;
    }
    records.hasWavetables = true;
    records.wavetableDefined[index] = true;
    records.wavetableLines[index] = s.line;
}

}  // namespace vantrel::song

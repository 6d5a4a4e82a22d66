#pragma once
// The words of a song source: statements, beat positions, notes and numbers.
#include <cstdint>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "audio/FrameCounts.h"
#include "base/SongTempo.h"

namespace vantrel::song {

// Ticks per beat, SampleRate x 60 / BeatsPerMinute / TickFrames, as a reduced fraction:
// 55125 / 312 (about 176.68).
constexpr int64_t FramesPerMinute = static_cast<int64_t>(SampleRate) * 60;
constexpr int64_t BeatTickFrames = int64_t{BeatsPerMinute} * TickFrames;  // a minute's beats, a tick each
constexpr int64_t TickBeatNumerator = FramesPerMinute / std::gcd(FramesPerMinute, BeatTickFrames);
constexpr int64_t TickBeatDenominator = BeatTickFrames / std::gcd(FramesPerMinute, BeatTickFrames);

// A beat position or length, kept exact so that every event rounds from its own time.
// 128-bit parts: a few sums of fractions with nine-digit parts cannot overflow.
using Wide = __int128;

struct Rational {
    Wide num = 0;
    Wide den = 1;
};

Rational operator+(Rational a, Rational b);
Rational operator*(Rational a, int64_t k);
bool operator<(Rational a, Rational b);
std::string beatText(Rational r);  // "4.25"

// "12", "1.25", "3/4", "2+1/3": non-negative, at most six decimals.
bool parseBeat(std::string_view text, Rational& out);
// The tick a beat position falls in: round(beats * 55125 / 312), halves up; positions
// past the end of a lane (2^24 ticks) are held there.
uint32_t tickOf(Rational beat);

// The same sums, products and ticks for positions built from many parts (a play's start,
// its repetitions, an event's time and length): false when a part of the exact fraction
// would pass 2^126, as four unrelated nine-digit denominators already do. Positions are
// never negative.
bool checkedSum(Rational a, Rational b, Rational& out);
bool checkedProduct(Rational a, int64_t k, Rational& out);
bool checkedTick(Rational beat, uint32_t& tick);
uint32_t beatTick(int64_t numerator, int64_t denominator);

bool parseInteger(std::string_view text, long& out);
bool parseReal(std::string_view text, double& out);  // also "1/3"
// "C4" = 60 (A4 = 69 = 440 Hz), "F#2", "Bb-1", or a number; 0..127.
bool parseNote(std::string_view text, int& note, std::string& why);

std::string joinNames(const char* const* names, int count);  // "a, b, c"
int slotName(std::string_view name, std::string_view prefix);  // "m3" -> 3, "fx2" -> 2; -1 otherwise
bool validIdentifier(std::string_view s);

struct Statement {
    int line = 0;
    std::vector<std::string> tokens;
};

// Splits the source into statements: a word starting with '#' starts a comment, a
// trailing '\' joins the next line, blank lines are dropped. A statement keeps the
// number of its first line.
std::vector<Statement> splitStatements(std::string_view source);

}  // namespace vantrel::song

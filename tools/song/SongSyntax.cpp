/*
 * Reads the words of a song source: it splits text into statements and parses beat positions,
 * notes, integers, reals and identifiers. Beat positions stay exact as 128-bit Rational values,
 * reduced after each sum or product, and become ticks only at the end through tickOf. The checked
 * variants keep every part below 2^126, so the same arithmetic can serve positions built from many
 * pieces without overflowing.
 */
#include "tools/song/SongSyntax.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tools/song/ScoreLanes.h"

namespace vantrel::song {

namespace {

// This is Euclid's algorithm on the absolute value of a; b is used as given. gcdOf(x, 0) is |x|,
// so reduce turns 0/d into 0/1.
Wide gcdOf(Wide a, Wide b) {
    if (a < 0) a = -a;
    while (b != 0) {
        const Wide t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// Used only for display, where exactness no longer matters.
double toDouble(Rational r) { return static_cast<double>(r.num) / static_cast<double>(r.den); }

Rational reduce(Rational r) {
    const Wide g = gcdOf(r.num, r.den);
    if (g > 1) {
        r.num /= g;
        r.den /= g;
    }
    return r;
}

}  // namespace

Rational operator+(Rational a, Rational b) {
    // Scaling by den/g, rather than by the whole other denominator, keeps the parts small. For 1/4
    // + 1/6, g = 2, giving (1·3 + 1·2)/(2·6) = 5/12.
    const Wide g = gcdOf(a.den, b.den);
    return reduce({a.num * (b.den / g) + b.num * (a.den / g), a.den / g * b.den});
}
Rational operator*(Rational a, int64_t k) { return reduce({a.num * k, a.den}); }
// Cross-multiplying assumes both denominators are positive, which every parser here produces.
bool operator<(Rational a, Rational b) { return a.num * b.den < b.num * a.den; }
std::string beatText(Rational r) {
    char buf[32];
    // %.6g shows 17/4 as "4.25" and 1/3 as "0.333333".
    std::snprintf(buf, sizeof buf, "%.6g", toDouble(r));
    return buf;
}

namespace {

bool parseUnsigned(std::string_view text, int64_t& out) {
    // At most nine digits keeps each parsed part below 10^9, which the 128-bit sums rely on. The
    // sign check turns negative values away.
    if (text.empty() || text.size() > 9) return false;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size() && out >= 0;
}

}  // namespace

bool parseBeat(std::string_view text, Rational& out) {
    Rational whole{0, 1};
    std::string_view rest = text;
    // A '+' joins a whole number to a fraction, and the fraction is then required: "2+1/3" gives
    // 7/3, while "2+1" is refused.
    if (const size_t plus = text.find('+'); plus != std::string_view::npos) {
        int64_t w = 0;
        if (!parseUnsigned(text.substr(0, plus), w)) return false;
        whole = {w, 1};
        rest = text.substr(plus + 1);
        if (rest.find('/') == std::string_view::npos) return false;
    }
    if (const size_t slash = rest.find('/'); slash != std::string_view::npos) {
        int64_t n = 0, d = 0;
        if (!parseUnsigned(rest.substr(0, slash), n) || !parseUnsigned(rest.substr(slash + 1), d) || d == 0) {
            return false;
        }
        out = whole + reduce({n, d});
        return true;
    }
    // Decimal form: "1.25" reads i = 1, f = 25 and den = 100, giving 125/100, which reduces to
    // 5/4. At most six decimals keeps den at 10^6 or below.
    if (const size_t dot = rest.find('.'); dot != std::string_view::npos) {
        int64_t i = 0, f = 0;
        const std::string_view frac = rest.substr(dot + 1);
        if (!parseUnsigned(rest.substr(0, dot), i) || frac.empty() || frac.size() > 6 || !parseUnsigned(frac, f)) {
            return false;
        }
        int64_t den = 1;
        for (size_t k = 0; k < frac.size(); ++k) den *= 10;
        out = reduce({i * den + f, den});
        return true;
    }
    int64_t i = 0;
    if (!parseUnsigned(rest, i)) return false;
    out = {i, 1};
    return true;
}

uint32_t tickOf(Rational beat) {
    const Wide n = beat.num * TickBeatNumerator;
    const Wide d = beat.den * TickBeatDenominator;
    // Adding d before dividing by 2d rounds halves up. For one beat, (2·55125 + 312)/624 = 177,
    // the nearest tick to 176.68. Ticks at or past LaneEndTick are held at its last tick.
    const Wide tick = (2 * n + d) / (2 * d);
    return tick > Wide{LaneEndTick - 1} ? LaneEndTick - 1 : static_cast<uint32_t>(tick);
}

namespace {

// Parts stay below 2^126, so one more sum of two of them still fits in a signed 128 bits.
constexpr Wide PartLimit = Wide{1} << 126;

bool fits(Wide a) { return a >= 0 && a < PartLimit; }
// Because b < PartLimit / a (integer division) implies a·b < PartLimit, the product is tested
// without being formed.
bool productFits(Wide a, Wide b) { return fits(a) && fits(b) && (a == 0 || b < PartLimit / a); }

}  // namespace

bool checkedSum(Rational a, Rational b, Rational& out) {
    // Each scaled numerator is checked before multiplying, and so is the new denominator
    // aScale·b.den. Negative parts and zero denominators are refused rather than reduced.
    if (!fits(a.num) || !fits(b.num) || !fits(a.den) || !fits(b.den) || a.den == 0 || b.den == 0) return false;
    const Wide g = gcdOf(a.den, b.den);
    const Wide bScale = b.den / g, aScale = a.den / g;
    if (!productFits(a.num, bScale) || !productFits(b.num, aScale) || !productFits(aScale, b.den)) return false;
    const Wide num = a.num * bScale + b.num * aScale;  // each below 2^126: the sum fits
    if (!fits(num)) return false;
    out = reduce({num, aScale * b.den});
    return true;
}

bool checkedProduct(Rational a, int64_t k, Rational& out) {
    // Negative factors are refused, which keeps positions non-negative.
    if (k < 0 || !productFits(a.num, k) || !fits(a.den) || a.den == 0) return false;
    out = reduce({a.num * k, a.den});
    return true;
}

// The checks keep 2·num·TickBeatNumerator and 2·den·TickBeatDenominator below 2^126, so the sum 2n
// + d inside tickOf also fits.
bool checkedTick(Rational beat, uint32_t& tick) {
    // round(n / d) with n = num * 55125, d = den * 312, halves up: (2n + d) / 2d.
    if (!productFits(beat.num, 2 * TickBeatNumerator) || !productFits(beat.den, 2 * TickBeatDenominator) ||
        beat.den == 0)
        return false;
    tick = tickOf(beat);
    return true;
}

bool parseInteger(std::string_view text, long& out) {
    if (text.empty()) return false;
    // from_chars takes an optional '-' but no '+', and the whole text must be consumed, so "12x"
    // and "+3" both fail.
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}

bool parseReal(std::string_view text, double& out) {
    // Splits at the first '/' and parses each side again, so "1/3" gives 0.333…; a zero divisor
    // fails.
    if (const size_t slash = text.find('/'); slash != std::string_view::npos) {
        double n = 0, d = 0;
        if (!parseReal(text.substr(0, slash), n) || !parseReal(text.substr(slash + 1), d) || d == 0) return false;
        out = n / d;
        return true;
    }
    // strtod needs a terminated string, hence the copy. The end check rejects trailing text, and
    // isfinite rejects "inf" and "nan".
    const std::string s(text);
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size() && std::isfinite(out);
}

bool parseNote(std::string_view text, int& note, std::string& why) {
    long n = 0;
    // A plain number is taken as given and only range-checked below.
    if (parseInteger(text, n)) {
        note = static_cast<int>(n);
    } else {
        static const int PitchClass[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
        if (text.empty()) return false;
        // Clearing bit 0x20 upper-cases an ASCII letter, so "c4" reads as "C4". The accidental
        // stays case-sensitive, so "Bb" is B flat.
        const char letter = static_cast<char>(text[0] & ~0x20);
        if (letter < 'A' || letter > 'G') {
            why = "cannot read '" + std::string(text) + "' as a note";
            return false;
        }
        size_t i = 1;
        int accidental = 0;
        if (i < text.size() && text[i] == '#') { accidental = 1; ++i; }
        else if (i < text.size() && text[i] == 'b') { accidental = -1; ++i; }
        long octave = 0;
        if (!parseInteger(text.substr(i), octave) || octave < -1 || octave > 9) {
            why = "cannot read '" + std::string(text) + "' as a note (octaves -1..9)";
            return false;
        }
        // Numbering starts with octave -1 at 0: "C4" gives 12·5 + 0 = 60, and "Bb-1" gives 12·0 +
        // 11 − 1 = 10.
        note = static_cast<int>(12 * (octave + 1)) + PitchClass[letter - 'A'] + accidental;
    }
    if (note < 0 || note > 127) {
        why = "note " + std::string(text) + (note > 127 ? " is above 127" : " is below 0");
        // For a named note the computed number is added: "G#9" is 12·10 + 8 = 128 and is reported
        // as "above 127 (128)".
        if (note > 127 && !parseInteger(text, n)) why += " (" + std::to_string(note) + ")";
        return false;
    }
    return true;
}

std::string joinNames(const char* const* names, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += (i ? ", " : "") + std::string(names[i]);
    return s;
}

int slotName(std::string_view name, std::string_view prefix) {
    // The name must be longer than the prefix, and the rest must be a whole number from 0 to 4095.
    // "m" alone or "m-1" gives -1.
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return -1;
    long v = 0;
    if (!parseInteger(name.substr(prefix.size()), v) || v < 0 || v > 4095) return -1;
    return static_cast<int>(v);
}

bool validIdentifier(std::string_view s) {
    // The first character must be a letter or '_'; later ones may also be digits or '-'.
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; });
}

std::vector<Statement> splitStatements(std::string_view source) {
    std::vector<Statement> out;
    Statement current;
    bool continuing = false;
    int lineNumber = 0;
    size_t pos = 0;
    // Using <= visits the text after a final newline as one more, empty, line, which keeps line
    // numbers right. The break ends the loop after the last line.
    while (pos <= source.size()) {
        size_t end = source.find('\n', pos);
        if (end == std::string_view::npos) end = source.size();
        std::string_view line = source.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        // A comment starts with '#' at the start of a word, so F#3 stays a note.
        for (size_t h = 0; h < line.size(); ++h) {
            if (line[h] == '#' && (h == 0 || std::isspace(static_cast<unsigned char>(line[h - 1])))) {
                line = line.substr(0, h);
                break;
            }
        }
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.remove_suffix(1);
        const bool joins = !line.empty() && line.back() == '\\';
        if (joins) line.remove_suffix(1);
        // A fresh statement starts only when the previous line did not join, so a joined statement
        // keeps the number of its first line.
        if (!continuing) current = Statement{lineNumber, {}};
        size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
            size_t j = i;
            while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
            if (j > i) current.tokens.emplace_back(line.substr(i, j - i));
            i = j;
        }
        continuing = joins;
        if (!continuing && !current.tokens.empty()) out.push_back(std::move(current));
        if (end == source.size()) break;
    }
    // A backslash on the last line still yields its statement instead of losing it.
    if (continuing && !current.tokens.empty()) out.push_back(std::move(current));
    return out;
}

// Applies the same rounding and clamp as tickOf to a numerator/denominator pair.
uint32_t beatTick(int64_t numerator, int64_t denominator) { return tickOf({numerator, denominator}); }

}  // namespace vantrel::song

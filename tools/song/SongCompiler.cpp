#include "tools/song/SongCompiler.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numeric>
#include <optional>
#include <string>

#include "tools/song/PatchBankCheck.h"
#include "tools/song/SongVocabulary.h"

namespace vantrel::song {

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr uint32_t TailFrames = 88200;  // 2 s of release after the last event

// ---------------------------------------------------------------- beats

// A beat position or length, kept exact so that every event rounds from its own time.
// 128-bit parts: a few sums of fractions with nine-digit parts cannot overflow.
using Wide = __int128;

struct Rational {
    Wide num = 0;
    Wide den = 1;
};

Wide gcdOf(Wide a, Wide b) {
    if (a < 0) a = -a;
    while (b != 0) {
        const Wide t = a % b;
        a = b;
        b = t;
    }
    return a;
}

Rational reduce(Rational r) {
    const Wide g = gcdOf(r.num, r.den);
    if (g > 1) {
        r.num /= g;
        r.den /= g;
    }
    return r;
}

Rational operator+(Rational a, Rational b) {
    const Wide g = gcdOf(a.den, b.den);
    return reduce({a.num * (b.den / g) + b.num * (a.den / g), a.den / g * b.den});
}
Rational operator*(Rational a, int64_t k) { return reduce({a.num * k, a.den}); }
bool operator<(Rational a, Rational b) { return a.num * b.den < b.num * a.den; }
double toDouble(Rational r) { return static_cast<double>(r.num) / static_cast<double>(r.den); }

std::string beatText(Rational r) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", toDouble(r));
    return buf;
}

bool parseUnsigned(std::string_view text, int64_t& out) {
    if (text.empty() || text.size() > 9) return false;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size() && out >= 0;
}

// "12", "1.25", "3/4", "2+1/3": non-negative, at most six decimals.
bool parseBeat(std::string_view text, Rational& out) {
    Rational whole{0, 1};
    std::string_view rest = text;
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

// round(beats * 55125 / 312), halves up; beats past 2^24 ticks are held there.
uint32_t tickOf(Rational beat) {
    const Wide n = beat.num * TickBeatNumerator;
    const Wide d = beat.den * TickBeatDenominator;
    const Wide tick = (2 * n + d) / (2 * d);
    return tick > Wide{LaneEndTick - 1} ? LaneEndTick - 1 : static_cast<uint32_t>(tick);
}

// ---------------------------------------------------------------- values

bool parseInteger(std::string_view text, long& out) {
    if (text.empty()) return false;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}

bool parseReal(std::string_view text, double& out) {
    if (const size_t slash = text.find('/'); slash != std::string_view::npos) {
        double n = 0, d = 0;
        if (!parseReal(text.substr(0, slash), n) || !parseReal(text.substr(slash + 1), d) || d == 0) return false;
        out = n / d;
        return true;
    }
    const std::string s(text);
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size() && std::isfinite(out);
}

// "C4" = 60 (A4 = 69 = 440 Hz), "F#2", "Bb-1", or a number.
bool parseNote(std::string_view text, int& note, std::string& why) {
    long n = 0;
    if (parseInteger(text, n)) {
        note = static_cast<int>(n);
    } else {
        static const int PitchClass[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
        if (text.empty()) return false;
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
        note = static_cast<int>(12 * (octave + 1)) + PitchClass[letter - 'A'] + accidental;
    }
    if (note < 0 || note > 127) {
        why = "note " + std::string(text) + (note > 127 ? " is above 127" : " is below 0");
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

// "m3" -> 3, "fx2" -> 2; -1 otherwise.
int slotName(std::string_view name, std::string_view prefix) {
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return -1;
    long v = 0;
    if (!parseInteger(name.substr(prefix.size()), v) || v < 0 || v > 4095) return -1;
    return static_cast<int>(v);
}

bool validIdentifier(std::string_view s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; });
}

// ---------------------------------------------------------------- statements

struct Statement {
    int line = 0;
    std::vector<std::string> tokens;
};

// Splits the source into statements: a word starting with '#' starts a comment, a trailing '\' joins the next
// line, blank lines are dropped. A statement keeps the number of its first line.
std::vector<Statement> splitStatements(std::string_view source) {
    std::vector<Statement> out;
    Statement current;
    bool continuing = false;
    int lineNumber = 0;
    size_t pos = 0;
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
    if (continuing && !current.tokens.empty()) out.push_back(std::move(current));
    return out;
}

// ---------------------------------------------------------------- score items

struct NoteItem {
    Rational start, duration;
    int note = 0;
    int velocity = 127;
    int line = 0;
};

struct RampItem {
    bool bend = false;
    int lane = 0;  // controller lane 0..15
    Rational start, end;
    double from = 0, to = 0;
    bool smooth = false;
    int line = 0;
};

struct EventList {
    std::vector<NoteItem> notes;
    std::vector<RampItem> ramps;
};

struct Pattern {
    std::string name;
    Rational length;
    EventList events;
    int line = 0;
};

struct PlayItem {
    std::string pattern;
    Rational at;
    int times = 1;
    int transpose = 0;
    int line = 0;
};

struct TrackSource {
    std::string name;
    int channel = -1;
    EventList events;
    std::vector<PlayItem> plays;
    int line = 0;
};

// ---------------------------------------------------------------- strips

struct PendingTarget {
    int module = 0;
    std::string target;
    int line = 0;
};

struct PendingLane {
    int lane = 0;
    std::string target, min, max;
    int line = 0;
};

struct PendingSend {
    std::string bus;
    uint8_t level = 0;
    int line = 0;
};

struct StripBuild {
    StripRecord record;
    int moduleCount = 0;
    std::vector<PendingTarget> targets;
    std::vector<PendingLane> lanes;
    std::vector<PendingSend> sends;
    std::map<std::string, int> moduleLabels;  // label -> module index
    std::map<std::string, int> effectLabels;  // label -> effect number (from 1)
};

class Compiler {
public:
    explicit Compiler(const CompileOptions& options) : options_(options) {}

    CompiledSong run(std::string_view source) {
        for (const Statement& s : splitStatements(source)) statement(s);
        if (block_ != Block::None) error(blockLine_, blockName_ + " has no 'end'");
        finishStrips();
        finishTracks();
        CompiledSong song;
        std::stable_sort(diagnostics_.begin(), diagnostics_.end(),
                         [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
        song.diagnostics = std::move(diagnostics_);
        song.records = std::move(records_);
        if (song.ok()) {
            if (!options_.scoreOnly) song.patchBank = writePatchBank(song.records);
            song.tracks = std::move(tracks_);
            song.lengthFrames = lengthFrames_;
        }
        return song;
    }

private:
    enum class Block { None, Strip, Pattern, Track };

    void error(int line, std::string message) { diagnostics_.push_back({line, true, std::move(message)}); }
    void warning(int line, std::string message) { diagnostics_.push_back({line, false, std::move(message)}); }

    // ------------------------------------------------ dispatch

    void statement(const Statement& s) {
        const std::string& word = s.tokens[0];
        if (word == "end") {
            if (s.tokens.size() != 1) error(s.line, "'end' takes nothing after it");
            if (block_ == Block::None) error(s.line, "'end' without a block to close");
            if (block_ == Block::Strip && strip_ != &dummy_ && strip_->record.role == StripRole::Instrument &&
                !hasChannel_) {
                error(strip_->record.line, "instrument '" + strip_->record.name + "' has no channel");
            }
            block_ = Block::None;
            return;
        }
        switch (block_) {
        case Block::None: topLevel(s); break;
        case Block::Strip: stripStatement(*strip_, s); break;
        case Block::Pattern: eventStatement(patterns_.back().events, s, nullptr); break;
        case Block::Track: eventStatement(trackSources_.back().events, s, &trackSources_.back()); break;
        }
    }

    void open(Block block, const std::string& name, int line) {
        block_ = block;
        blockName_ = name;
        blockLine_ = line;
    }

    void topLevel(const Statement& s) {
        const std::string& word = s.tokens[0];
        const size_t n = s.tokens.size();
        if (word == "instrument" || word == "bus") {
            if (n != 2 || !validIdentifier(s.tokens[1])) {
                error(s.line, "expected '" + word + " NAME'");
                openDummyStrip(s.line);
                return;
            }
            if (options_.scoreOnly) error(s.line, "the strips come from the patch bank file; this source may only hold patterns and tracks");
            const std::string& name = s.tokens[1];
            for (const StripBuild& b : instruments_) {
                if (b.record.name == name) error(s.line, "a strip named '" + name + "' already exists");
            }
            for (const StripBuild& b : buses_) {
                if (b.record.name == name) error(s.line, "a strip named '" + name + "' already exists");
            }
            std::vector<StripBuild>& list = word == "bus" ? buses_ : instruments_;
            if (word == "bus" && buses_.size() == static_cast<size_t>(MaxBuses)) {
                error(s.line, "more than 15 buses: the patch bank's bus count has four bits");
            }
            if (word == "instrument" && instruments_.size() == static_cast<size_t>(MaxInstruments)) {
                error(s.line, "more than 255 instruments");
            }
            list.emplace_back();
            StripBuild& b = list.back();
            b.record.role = word == "bus" ? StripRole::Bus : StripRole::Instrument;
            b.record.name = name;
            b.record.line = s.line;
            strip_ = &b;
            hasChannel_ = false;
            open(Block::Strip, word + " '" + name + "'", s.line);
            return;
        }
        if (word == "master") {
            if (n != 1) error(s.line, "expected 'master'");
            if (options_.scoreOnly) error(s.line, "the strips come from the patch bank file; this source may only hold patterns and tracks");
            if (master_) error(s.line, "the master is already defined on line " + std::to_string(master_->record.line));
            master_.emplace();
            master_->record.role = StripRole::Master;
            master_->record.name = "master";
            master_->record.line = s.line;
            strip_ = &*master_;
            open(Block::Strip, "master", s.line);
            return;
        }
        if (word == "pattern") {
            Pattern p;
            p.line = s.line;
            if (n != 3 || !validIdentifier(s.tokens[1]) || !parseBeat(s.tokens[2], p.length) || p.length.num == 0) {
                error(s.line, "expected 'pattern NAME LENGTH' with a length in beats above 0");
                p.length = {1, 1};
            }
            p.name = n >= 2 ? s.tokens[1] : "";
            for (const Pattern& other : patterns_) {
                if (other.name == p.name) error(s.line, "pattern '" + p.name + "' already exists");
            }
            patterns_.push_back(std::move(p));
            open(Block::Pattern, "pattern '" + patterns_.back().name + "'", s.line);
            return;
        }
        if (word == "track") {
            TrackSource t;
            t.line = s.line;
            if (n != 2 || !validIdentifier(s.tokens[1])) error(s.line, "expected 'track NAME'");
            t.name = n >= 2 ? s.tokens[1] : "";
            trackSources_.push_back(std::move(t));
            open(Block::Track, "track '" + trackSources_.back().name + "'", s.line);
            return;
        }
        if (word == "wavetable") {
            wavetable(s);
            return;
        }
        if (word == "length") {
            Rational beats;
            if (n != 2 || !parseBeat(s.tokens[1], beats)) {
                error(s.line, "expected 'length BEATS'");
                return;
            }
            lengthFrames_ = tickOf(beats) * TickFrames;
            lengthGiven_ = true;
            return;
        }
        error(s.line, "unknown statement '" + word + "' (instrument, bus, master, pattern, track, wavetable, length)");
    }

    void openDummyStrip(int line) {
        dummy_ = StripBuild{};
        dummy_.record.line = line;
        strip_ = &dummy_;
        open(Block::Strip, "strip", line);
    }

    // ------------------------------------------------ strips

    bool byteArg(const Statement& s, size_t i, const char* what, uint8_t& out, int max = 255) {
        long v = 0;
        if (i >= s.tokens.size() || !parseInteger(s.tokens[i], v) || v < 0 || v > max) {
            error(s.line, std::string(what) + " must be a number 0.." + std::to_string(max));
            return false;
        }
        out = static_cast<uint8_t>(v);
        return true;
    }

    void stripStatement(StripBuild& b, const Statement& s) {
        StripRecord& r = b.record;
        const std::string& word = s.tokens[0];
        const size_t n = s.tokens.size();
        const bool instrument = r.role == StripRole::Instrument;
        auto onlyInstrument = [&]() {
            if (!instrument) error(s.line, "'" + word + "' belongs to instruments only");
            return instrument;
        };
        auto arity = [&](size_t count, const char* form) {
            if (n != count) error(s.line, std::string("expected '") + form + "'");
            return n == count;
        };
        if (word == "volume" || word == "width") {
            if (arity(2, word == "volume" ? "volume 0..255" : "width 0..255")) {
                byteArg(s, 1, word.c_str(), word == "volume" ? r.volume : r.width);
            }
        } else if (word == "pan") {
            if (!arity(2, "pan 0..255")) return;
            if (s.tokens[1] == "left") r.pan = 0;
            else if (s.tokens[1] == "center") r.pan = 128;
            else if (s.tokens[1] == "right") r.pan = 255;
            else byteArg(s, 1, "pan", r.pan);
        } else if (word == "channel") {
            if (arity(2, "channel 0..127") && byteArg(s, 1, "channel", r.channel, 127)) hasChannel_ = true;
        } else if (word == "keys") {
            if (!onlyInstrument() || !arity(3, "keys LOW HIGH")) return;
            int low = 0, high = 0;
            std::string why;
            if (!parseNote(s.tokens[1], low, why) || !parseNote(s.tokens[2], high, why)) {
                error(s.line, why.empty() ? "keys takes two notes" : why);
                return;
            }
            if (low > high) error(s.line, "key range " + s.tokens[1] + ".." + s.tokens[2] + " covers no key");
            r.hasKeyRange = true;
            r.keyLow = static_cast<uint8_t>(low);
            r.keyHigh = static_cast<uint8_t>(high);
        } else if (word == "bus-only") {
            if (r.role == StripRole::Master) error(s.line, "the master always plays; 'bus-only' is for instruments and buses");
            if (arity(1, "bus-only")) r.busOnly = true;
        } else if (word == "send") {
            if (r.role != StripRole::Instrument) {
                error(s.line, "only instruments send to buses");
                return;
            }
            uint8_t level = 0;
            if (arity(3, "send BUS LEVEL") && byteArg(s, 2, "send level", level)) {
                b.sends.push_back({s.tokens[1], level, s.line});
            }
        } else if (word == "envelope") {
            if (onlyInstrument()) envelope(r, s);
        } else if (word == "module") {
            if (onlyInstrument()) module(b, s);
        } else if (word == "effect") {
            effect(b, s);
        } else if (word == "lane") {
            long lane = 0;
            if (!arity(5, "lane 0..15 TARGET MIN MAX")) return;
            if (!parseInteger(s.tokens[1], lane) || lane < 0 || lane > 15) {
                error(s.line, "controller lanes are 0..15, not " + s.tokens[1]);
                return;
            }
            b.lanes.push_back({static_cast<int>(lane), s.tokens[2], s.tokens[3], s.tokens[4], s.line});
        } else {
            error(s.line, "unknown strip statement '" + word +
                              "' (volume, pan, width, channel, keys, bus-only, send, envelope, module, effect, lane)");
        }
    }

    void envelope(StripRecord& r, const Statement& s) {
        static const char* Names[] = {"attack", "decay", "release", "sustain", "bend"};  // stored order
        r.envelopeLine = s.line;
        for (size_t i = 1; i < s.tokens.size(); ++i) {
            const std::string& t = s.tokens[i];
            const size_t eq = t.find('=');
            int which = -1;
            for (int k = 0; k < 5; ++k) {
                if (eq != std::string::npos && t.compare(0, eq, Names[k]) == 0) which = k;
            }
            if (which < 0) {
                error(s.line, "envelope takes " + joinNames(Names, 5) + " (as name=value), not '" + t + "'");
                continue;
            }
            long v = 0;
            if (!parseInteger(std::string_view(t).substr(eq + 1), v) || v < 0 || v > 255) {
                error(s.line, "envelope " + std::string(Names[which]) + " must be 0..255");
                continue;
            }
            r.envelope[which] = static_cast<uint8_t>(v);
        }
    }

    // "label:" before a kind; returns the index of the kind token.
    size_t labelOf(const Statement& s, std::string& label) {
        if (s.tokens.size() >= 2 && s.tokens[1].size() > 1 && s.tokens[1].back() == ':') {
            label = s.tokens[1].substr(0, s.tokens[1].size() - 1);
            if (!validIdentifier(label) || slotName(label, "m") >= 0 || slotName(label, "fx") >= 0 ||
                label == "modules") {
                error(s.line, "'" + label + "' cannot be a label (m0..m15, fx1.. and 'modules' name slots)");
                label.clear();
            }
            return 2;
        }
        return 1;
    }

    void module(StripBuild& b, const Statement& s) {
        std::string label;
        const size_t k = labelOf(s, label);
        if (k >= s.tokens.size()) {
            error(s.line, "expected 'module [LABEL:] KIND name=value ...'");
            return;
        }
        const int kind = findModuleKind(s.tokens[k]);
        if (kind < 0) {
            error(s.line, "unknown module kind '" + s.tokens[k] + "' (" + moduleKindNames() + ")");
            return;
        }
        if (b.moduleCount == 16) {
            error(s.line, "an instrument has at most 16 modules");
            return;
        }
        const int index = b.moduleCount++;
        if (!label.empty()) {
            if (b.moduleLabels.count(label) || b.effectLabels.count(label)) error(s.line, "label '" + label + "' is already used");
            b.moduleLabels[label] = index;
            b.record.moduleLabels[index] = label;
        }
        b.record.moduleLines[index] = s.line;
        uint8_t* bytes = &b.record.modules[16 * index];
        defaultModuleBytes(kind, bytes);
        int inMode = 0, outMode = 0;
        bool targeted = false;
        for (size_t i = k + 1; i < s.tokens.size(); ++i) {
            const std::string& t = s.tokens[i];
            const size_t eq = t.find('=');
            if (eq == std::string::npos || eq == 0 || eq + 1 == t.size()) {
                error(s.line, "expected name=value, not '" + t + "'");
                continue;
            }
            const std::string key = t.substr(0, eq), value = t.substr(eq + 1);
            if (key == "in" || key == "out") {
                const char* const* names = key == "in" ? InputModeNames : OutputModeNames;
                int mode = -1;
                for (int m = 0; m < 4; ++m) {
                    if (value == names[m] || value == std::to_string(m)) mode = m;
                }
                if (mode < 0) error(s.line, key + " takes " + joinNames(names, 4) + ", not '" + value + "'");
                (key == "in" ? inMode : outMode) = mode < 0 ? 0 : mode;
                continue;
            }
            if (key == "target") {
                if (!isModulator(kind)) {
                    error(s.line, std::string(moduleKindName(kind)) + " is not a modulator and has no target");
                } else {
                    b.targets.push_back({index, value, s.line});
                    targeted = true;
                }
                continue;
            }
            const std::optional<ParamSyntax> param = findModuleParam(kind, key);
            if (!param) {
                error(s.line, std::string(moduleKindName(kind)) + " has no parameter '" + key + "' (" +
                                  moduleParamNames(kind) + ", or p1..p15)");
                continue;
            }
            std::string why;
            uint8_t v = 0;
            if (!parseValue(param->style, value, v, why)) {
                error(s.line, std::string(moduleKindName(kind)) + " " + key + ": " + why);
                continue;
            }
            bytes[param->index] = v;
            targeted = targeted || param->style == ValueStyle::ModuleIndex;
        }
        // Without a target a modulator would rewrite byte 1 of module 0, whatever that is.
        if (isModulator(kind) && !targeted) {
            error(s.line, std::string(moduleKindName(kind)) + " needs target=MODULE.PARAMETER");
        }
        bytes[0] = static_cast<uint8_t>(kind | (inMode << 4) | (outMode << 6));
    }

    void effect(StripBuild& b, const Statement& s) {
        std::string label;
        const size_t k = labelOf(s, label);
        if (k >= s.tokens.size()) {
            error(s.line, "expected 'effect [LABEL:] TYPE name=value ...'");
            return;
        }
        const int type = findEffectType(s.tokens[k]);
        if (type < 0) {
            error(s.line, "unknown effect type '" + s.tokens[k] + "' (" + effectTypeNames() + ")");
            return;
        }
        if (b.record.effects.size() == 255) {
            error(s.line, "a strip has at most 255 effects");
            return;
        }
        EffectSlot slot;
        slot.type = static_cast<uint8_t>(type);
        slot.line = s.line;
        slot.label = label;
        defaultEffectParams(type, slot.params.data());
        for (size_t i = k + 1; i < s.tokens.size(); ++i) {
            const std::string& t = s.tokens[i];
            const size_t eq = t.find('=');
            if (eq == std::string::npos || eq == 0 || eq + 1 == t.size()) {
                error(s.line, "expected name=value, not '" + t + "'");
                continue;
            }
            const std::string key = t.substr(0, eq), value = t.substr(eq + 1);
            const std::optional<EffectParamRef> ref = findEffectParam(type, key);
            if (!ref) {
                error(s.line, std::string(effectTypeName(type)) + " has no parameter '" + key + "' (" +
                                  effectParamNames(type) + ", or p0..p4095)");
                continue;
            }
            std::string why;
            uint8_t v = 0;
            if (!parseValue(ref->style, value, v, why)) {
                error(s.line, std::string(effectTypeName(type)) + " " + key + ": " + why);
                continue;
            }
            for (int j = 0; j < ref->count; ++j) slot.params[ref->first + j * ref->stride] = v;
        }
        b.record.effects.push_back(std::move(slot));
        if (!label.empty()) {
            if (b.moduleLabels.count(label) || b.effectLabels.count(label)) error(s.line, "label '" + label + "' is already used");
            b.effectLabels[label] = static_cast<int>(b.record.effects.size());
        }
    }

    // ------------------------------------------------ wavetables

    void wavetable(const Statement& s) {
        long index = -1;
        if (s.tokens.size() < 3 || !parseInteger(s.tokens[1], index) || index < 0) {
            error(s.line, "expected 'wavetable 0..15 harmonics A1 A2 ...' or 'wavetable 0..15 bytes V0 .. V511'");
            return;
        }
        if (index >= WavetableCount) {
            error(s.line, "wavetable index " + s.tokens[1] + " is outside 0..15");
            return;
        }
        if (records_.wavetableDefined[index]) {
            error(s.line, "wavetable " + s.tokens[1] + " is already defined on line " +
                              std::to_string(records_.wavetableLines[index]));
            return;
        }
        std::array<int8_t, WavetableLength>& table = records_.wavetables[index];
        if (s.tokens[2] == "bytes") {
            if (s.tokens.size() != 3 + WavetableLength) {
                error(s.line, "a wavetable holds 512 values, not " + std::to_string(s.tokens.size() - 3));
                return;
            }
            for (int i = 0; i < WavetableLength; ++i) {
                long v = 0;
                if (!parseInteger(s.tokens[3 + i], v) || v < -128 || v > 127) {
                    error(s.line, "wavetable value " + s.tokens[3 + i] + " is outside -128..127");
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
                    error(s.line, "cannot read harmonic amplitude '" + s.tokens[i] + "'");
                    return;
                }
                amps.push_back(a);
            }
            std::array<double, WavetableLength> sum{};
            double peak = 0;
            for (int i = 0; i < WavetableLength; ++i) {
                for (size_t k = 0; k < amps.size(); ++k) {
                    sum[i] += amps[k] * std::sin(2 * Pi * static_cast<double>((k + 1) * i) / WavetableLength);
                }
                peak = std::max(peak, std::abs(sum[i]));
            }
            if (peak < 1e-9) {
                error(s.line, "wavetable " + s.tokens[1] + " has no harmonic above 0");
                return;
            }
            for (int i = 0; i < WavetableLength; ++i) table[i] = static_cast<int8_t>(std::lround(127.0 * sum[i] / peak));
        } else {
            error(s.line, "a wavetable is given as 'harmonics' or 'bytes', not '" + s.tokens[2] + "'");
            return;
        }
        records_.hasWavetables = true;
        records_.wavetableDefined[index] = true;
        records_.wavetableLines[index] = s.line;
    }

    // ------------------------------------------------ events

    void eventStatement(EventList& events, const Statement& s, TrackSource* track) {
        const std::string& word = s.tokens[0];
        const size_t n = s.tokens.size();
        if (track && word == "channel") {
            long c = 0;
            if (n != 2 || !parseInteger(s.tokens[1], c) || c < 0 || c > 127) {
                error(s.line, "channel must be a number 0..127");
                return;
            }
            track->channel = static_cast<int>(c);
            return;
        }
        if (track && word == "play") {
            play(*track, s);
            return;
        }
        if (word == "steps") {
            steps(events, s);
            return;
        }
        if (word == "bend" || word == "cc") {
            ramp(events, s);
            return;
        }
        if (!word.empty() && std::isdigit(static_cast<unsigned char>(word[0]))) {
            noteLine(events, s);
            return;
        }
        error(s.line, std::string("unknown statement '") + word + "' (" +
                          (track ? "channel, play, " : "") + "BEAT NOTE LENGTH [VELOCITY], steps, bend, cc)");
    }

    bool velocityArg(const Statement& s, const std::string& text, int& out) {
        long v = 0;
        if (!parseInteger(text, v) || v < 1 || v > 255) {
            error(s.line, "velocity must be 1..255 (a velocity of 0 is a note off), not '" + text + "'");
            return false;
        }
        out = static_cast<int>(v);
        return true;
    }

    // BEAT NOTE[,NOTE...] LENGTH [VELOCITY]
    void noteLine(EventList& events, const Statement& s) {
        const size_t n = s.tokens.size();
        if (n < 3 || n > 4) {
            error(s.line, "expected 'BEAT NOTE LENGTH [VELOCITY]'");
            return;
        }
        NoteItem item;
        item.line = s.line;
        if (!parseBeat(s.tokens[0], item.start)) {
            error(s.line, "cannot read beat '" + s.tokens[0] + "'");
            return;
        }
        if (!parseBeat(s.tokens[2], item.duration) || item.duration.num == 0) {
            error(s.line, "note length '" + s.tokens[2] + "' must be a number of beats above 0");
            return;
        }
        if (n == 4 && !velocityArg(s, s.tokens[3], item.velocity)) return;
        std::string_view notes = s.tokens[1];
        while (true) {
            const size_t comma = notes.find(',');
            std::string why;
            if (!parseNote(notes.substr(0, comma), item.note, why)) {
                error(s.line, why.empty() ? "cannot read note '" + std::string(notes.substr(0, comma)) + "'" : why);
            } else {
                events.notes.push_back(item);
            }
            if (comma == std::string_view::npos) break;
            notes = notes.substr(comma + 1);
        }
    }

    // steps STEP NOTE GRID... [at BEAT]: x = note (velocity 127), X = accent (255), - = hold
    // the previous note one more step, . = rest, | = nothing (a visual bar line). The grid
    // starts at BEAT (default 0).
    void steps(EventList& events, const Statement& s) {
        if (s.tokens.size() < 4) {
            error(s.line, "expected 'steps STEP NOTE GRID [at BEAT]' (for example: steps 1/4 C2 x...x...)");
            return;
        }
        Rational step;
        if (!parseBeat(s.tokens[1], step) || step.num == 0) {
            error(s.line, "step '" + s.tokens[1] + "' must be a number of beats above 0");
            return;
        }
        int note = 0;
        std::string why;
        if (!parseNote(s.tokens[2], note, why)) {
            error(s.line, why);
            return;
        }
        size_t gridEnd = s.tokens.size();
        Rational at{0, 1};
        if (gridEnd >= 6 && s.tokens[gridEnd - 2] == "at") {
            if (!parseBeat(s.tokens[gridEnd - 1], at)) {
                error(s.line, "cannot read beat '" + s.tokens[gridEnd - 1] + "'");
                return;
            }
            gridEnd -= 2;
        }
        std::string grid;
        for (size_t i = 3; i < gridEnd; ++i) grid += s.tokens[i];
        int index = 0;
        NoteItem* open = nullptr;
        for (char c : grid) {
            if (c == '|') continue;
            if (c == 'x' || c == 'X') {
                NoteItem item;
                item.start = at + step * index;
                item.duration = step;
                item.note = note;
                item.velocity = c == 'X' ? 255 : 127;
                item.line = s.line;
                events.notes.push_back(item);
                open = &events.notes.back();
            } else if (c == '-') {
                if (open) open->duration = open->duration + step;
            } else if (c == '.') {
                open = nullptr;
            } else {
                error(s.line, std::string("step grids use x X - . |, not '") + c + "'");
                return;
            }
            ++index;
        }
    }

    // bend BEAT VALUE | bend FROM..TO V1 V2 [smooth]; cc LANE BEAT VALUE | cc LANE FROM..TO V1 V2 [smooth]
    void ramp(EventList& events, const Statement& s) {
        const bool bend = s.tokens[0] == "bend";
        size_t i = 1;
        RampItem item;
        item.bend = bend;
        item.line = s.line;
        const char* form = bend ? "'bend BEAT VALUE' or 'bend FROM..TO V1 V2 [smooth]' (values -1..1)"
                                : "'cc LANE BEAT VALUE' or 'cc LANE FROM..TO V1 V2 [smooth]' (values 0..127)";
        if (!bend) {
            long lane = 0;
            if (s.tokens.size() < 2 || !parseInteger(s.tokens[1], lane) || lane < 0 || lane > 15) {
                error(s.line, "controller lanes are 0..15" + std::string(s.tokens.size() >= 2 ? ", not " + s.tokens[1] : ""));
                return;
            }
            item.lane = static_cast<int>(lane);
            i = 2;
        }
        const size_t left = s.tokens.size() - i;
        if (left < 2) {
            error(s.line, std::string("expected ") + form);
            return;
        }
        const std::string& when = s.tokens[i];
        const size_t dots = when.find("..");
        bool ok = true;
        if (dots == std::string::npos) {
            ok = left == 2 && parseBeat(when, item.start) && parseReal(s.tokens[i + 1], item.to);
            item.end = item.start;
            item.from = item.to;
        } else {
            ok = (left == 3 || (left == 4 && s.tokens[i + 3] == "smooth")) &&
                 parseBeat(when.substr(0, dots), item.start) && parseBeat(when.substr(dots + 2), item.end) &&
                 parseReal(s.tokens[i + 1], item.from) && parseReal(s.tokens[i + 2], item.to);
            item.smooth = left == 4;
            if (ok && item.end < item.start) {
                error(s.line, "the ramp ends before it starts");
                return;
            }
        }
        if (!ok) {
            error(s.line, std::string("expected ") + form);
            return;
        }
        const double lo = bend ? -1.0 : 0.0, hi = bend ? 1.0 : 127.0;
        for (double v : {item.from, item.to}) {
            if (v < lo || v > hi) {
                char text[32];
                std::snprintf(text, sizeof text, "%g", v);
                error(s.line, std::string(bend ? "bend" : "controller") + " value " + text + " is outside " +
                                  (bend ? "-1..1" : "0..127"));
                return;
            }
        }
        events.ramps.push_back(item);
    }

    // play PATTERN [at BEAT] [times N] [transpose T]
    void play(TrackSource& track, const Statement& s) {
        PlayItem p;
        p.line = s.line;
        if (s.tokens.size() < 2 || s.tokens.size() % 2 != 0) {
            error(s.line, "expected 'play PATTERN [at BEAT] [times N] [transpose T]'");
            return;
        }
        p.pattern = s.tokens[1];
        for (size_t i = 2; i + 1 < s.tokens.size(); i += 2) {
            const std::string& key = s.tokens[i];
            const std::string& value = s.tokens[i + 1];
            long v = 0;
            if (key == "at") {
                if (!parseBeat(value, p.at)) {
                    error(s.line, "cannot read beat '" + value + "'");
                    return;
                }
            } else if (key == "times") {
                if (!parseInteger(value, v) || v < 1 || v > 100000) {
                    error(s.line, "times must be a count of at least 1");
                    return;
                }
                p.times = static_cast<int>(v);
            } else if (key == "transpose") {
                if (!parseInteger(value[0] == '+' ? std::string_view(value).substr(1) : std::string_view(value), v) ||
                    v < -127 || v > 127) {
                    error(s.line, "transpose must be -127..127 semitones");
                    return;
                }
                p.transpose = static_cast<int>(v);
            } else {
                error(s.line, "play takes at, times and transpose, not '" + key + "'");
                return;
            }
        }
        track.plays.push_back(p);
    }

    // ------------------------------------------------ resolution

    // A lane or modulator target: "label.param", "m3.cutoff", "fx2.wet", "modules.N".
    struct ResolvedTarget {
        int module = 0;  // 0: module bytes; k: effect k
        std::vector<int> offsets;
        ValueStyle style = ValueStyle::Byte;
        int moduleIndex = -1;  // module targets: the module
        int param = 0;         // module targets: its parameter 1..15
    };

    bool resolveTarget(const StripBuild& b, const std::string& text, int line, bool modulesOnly, ResolvedTarget& out) {
        const size_t dot = text.find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == text.size()) {
            error(line, "a target is written LABEL.PARAM (for example filter.cutoff or fx1.wet), not '" + text + "'");
            return false;
        }
        const std::string label = text.substr(0, dot), param = text.substr(dot + 1);
        const bool instrument = b.record.role == StripRole::Instrument;
        if (label == "modules") {
            long offset = 0;
            if (!parseInteger(param, offset)) {
                error(line, "modules.N takes a byte offset, not '" + param + "'");
                return false;
            }
            if (!instrument) {
                error(line, "lane target " + text + ": buses and the master have no module bytes");
                return false;
            }
            if (offset < 0 || offset > 255) {
                error(line, "lane target " + text + " is outside the instrument's 256 module bytes");
                return false;
            }
            out.module = 0;
            out.offsets = {static_cast<int>(offset)};
            out.moduleIndex = static_cast<int>(offset / 16);
            out.param = static_cast<int>(offset % 16);
            return true;
        }
        int moduleIndex = -1;
        if (auto it = b.moduleLabels.find(label); it != b.moduleLabels.end()) moduleIndex = it->second;
        else if (slotName(label, "m") >= 0) moduleIndex = slotName(label, "m");
        if (moduleIndex >= 0) {
            if (!instrument) {
                error(line, "target " + text + ": buses and the master have no modules");
                return false;
            }
            if (moduleIndex >= 16) {
                error(line, "target " + text + " is outside the instrument's 16 modules");
                return false;
            }
            const int kind = b.record.modules[16 * moduleIndex] & 0x0F;
            const std::optional<ParamSyntax> p = findModuleParam(kind, param);
            if (!p) {
                const int raw = slotName(param, "p");
                error(line, raw > 15 ? "target " + text + " is outside the module's parameters p1..p15"
                                     : "target " + text + ": " + moduleKindName(kind) + " has no parameter '" +
                                           param + "'");
                return false;
            }
            out.module = 0;
            out.offsets = {16 * moduleIndex + p->index};
            out.style = p->style;
            out.moduleIndex = moduleIndex;
            out.param = p->index;
            return true;
        }
        if (modulesOnly) {
            error(line, "a modulator's target is a module of its instrument; '" + label + "' is none");
            return false;
        }
        int effect = -1;
        if (auto it = b.effectLabels.find(label); it != b.effectLabels.end()) effect = it->second;
        else if (slotName(label, "fx") >= 0) effect = slotName(label, "fx");
        if (effect < 0) {
            error(line, "unknown target '" + label + "' (a module or effect label, m0..m15 or fx1..)");
            return false;
        }
        if (effect < 1 || effect > static_cast<int>(b.record.effects.size())) {
            error(line, "lane target " + text + ": the strip has " + std::to_string(b.record.effects.size()) +
                            " effect(s), counted from fx1");
            return false;
        }
        const int type = b.record.effects[effect - 1].type;
        const std::optional<EffectParamRef> ref = findEffectParam(type, param);
        if (!ref) {
            const bool raw = param.size() > 1 && param[0] == 'p' && std::isdigit(static_cast<unsigned char>(param[1]));
            error(line, raw ? "lane target " + text + " is outside the effect's parameters p0..p4095"
                            : "lane target " + text + ": " + effectTypeName(type) + " has no parameter '" + param +
                                  "'");
            return false;
        }
        out.module = effect;
        out.style = ref->style;
        for (int j = 0; j < ref->count; ++j) out.offsets.push_back(ref->first + j * ref->stride);
        return true;
    }

    void resolveStrip(StripBuild& b) {
        for (const PendingTarget& t : b.targets) {
            ResolvedTarget r;
            if (!resolveTarget(b, t.target, t.line, true, r)) continue;
            if (r.param < 1) {
                error(t.line, "a modulator cannot target the kind byte of a module");
                continue;
            }
            uint8_t* bytes = &b.record.modules[16 * t.module];
            bytes[1] = static_cast<uint8_t>(r.moduleIndex);
            bytes[2] = static_cast<uint8_t>(r.param - 1);  // it rewrites byte (p2 mod 15) + 1
        }
        for (const PendingLane& l : b.lanes) {
            ResolvedTarget r;
            if (!resolveTarget(b, l.target, l.line, false, r)) continue;
            uint8_t min = 0, max = 0;
            std::string why;
            if (!parseValue(r.style, l.min, min, why) || !parseValue(r.style, l.max, max, why)) {
                error(l.line, "lane " + std::to_string(l.lane) + ": " + why);
                continue;
            }
            for (int offset : r.offsets) {
                b.record.lanes[l.lane].push_back({static_cast<uint8_t>(r.module), min, max,
                                                  static_cast<int16_t>(offset), l.line});
            }
        }
    }

    void finishStrips() {
        if (options_.scoreOnly) return;
        if (instruments_.empty()) {
            error(0, "the song has no instrument");
            return;
        }
        for (StripBuild& b : instruments_) resolveStrip(b);
        for (StripBuild& b : buses_) resolveStrip(b);
        if (!master_) {
            master_.emplace();
            master_->record.role = StripRole::Master;
            master_->record.name = "master";
        }
        resolveStrip(*master_);
        for (StripBuild& b : instruments_) {
            for (const PendingSend& send : b.sends) {
                int bus = -1;
                for (size_t i = 0; i < buses_.size(); ++i) {
                    if (buses_[i].record.name == send.bus) bus = static_cast<int>(i);
                }
                if (bus < 0) {
                    error(send.line, "send to '" + send.bus + "', which is not a bus");
                    continue;
                }
                if (bus < 16) b.record.sends[bus] = send.level;
            }
        }
        for (const StripBuild& b : instruments_) records_.instruments.push_back(b.record);
        for (const StripBuild& b : buses_) records_.buses.push_back(b.record);
        records_.master = master_->record;
        for (const Diagnostic& d : checkPatchBank(records_)) diagnostics_.push_back(d);
    }

    // Whether any instrument on `channel` covers `note`.
    bool channelHasStrip(int channel) const {
        for (const StripRecord& s : records_.instruments) {
            if (s.channel == channel) return true;
        }
        return false;
    }

    bool channelCovers(int channel, int note) const {
        for (const StripRecord& s : records_.instruments) {
            if (s.channel == channel && note >= s.keyLow && note <= s.keyHigh) return true;
        }
        return false;
    }

    struct TimedNote {
        NoteEvent event;
        uint64_t order = 0;
    };
    struct TimedValue {
        int lane = -1;  // -1: pitch bend
        ValueEvent event;
        uint64_t order = 0;
    };

    void expandRamp(const RampItem& r, Rational offset, std::vector<TimedValue>& out, uint64_t& order) {
        const uint32_t t1 = tickOf(offset + r.start), t2 = tickOf(offset + r.end);
        bool first = true;
        uint32_t last = 0;
        for (uint32_t t = t1; t <= t2; ++t) {
            double f = t2 == t1 ? 1.0 : static_cast<double>(t - t1) / static_cast<double>(t2 - t1);
            if (r.smooth) f = 0.5 - 0.5 * std::cos(Pi * f);
            const double v = r.from + (r.to - r.from) * f;
            // Bends: -1..1 as 0..16384 (8192 = none); controllers 0..127.
            const uint32_t value =
                static_cast<uint32_t>(r.bend ? std::clamp<long>(std::lround((v + 1.0) * 8192.0), 0, 16384)
                                             : std::clamp<long>(std::lround(v), 0, 127));
            if (first || value != last) out.push_back({r.bend ? -1 : r.lane, {t, value}, order++});
            first = false;
            last = value;
        }
    }

    void finishTracks() {
        uint32_t lastTick = 0;
        bool anyEvent = false;
        for (const TrackSource& src : trackSources_) {
            if (src.channel < 0) {
                error(src.line, "track '" + src.name + "' has no channel");
                continue;
            }
            if (!options_.scoreOnly && !instruments_.empty() && !channelHasStrip(src.channel)) {
                warning(src.line, "track '" + src.name + "' plays on channel " + std::to_string(src.channel) +
                                      ", which no instrument listens to");
            }
            std::vector<TimedNote> notes;
            std::vector<TimedValue> values;
            uint64_t order = 0;
            bool warnedEarly = false, warnedLate = false, warnedRange = false;
            auto addList = [&](const EventList& list, Rational offset, int transpose, const PlayItem* via) {
                for (const NoteItem& n : list.notes) {
                    const int note = n.note + transpose;
                    if (note < 0 || note > 127) {
                        error(via ? via->line : n.line,
                              "transpose " + std::to_string(transpose) + " takes note " + std::to_string(n.note) +
                                  " (line " + std::to_string(n.line) + ") to " + std::to_string(note) +
                                  (note > 127 ? ", above 127" : ", below 0"));
                        continue;
                    }
                    const uint32_t on = tickOf(offset + n.start);
                    const uint32_t off = std::max(tickOf(offset + n.start + n.duration), on + 1);
                    notes.push_back({{on, static_cast<uint8_t>(note), static_cast<uint8_t>(n.velocity)}, order++});
                    notes.push_back({{off, static_cast<uint8_t>(note), 0}, order++});
                    const int line = via ? via->line : n.line;
                    if (!warnedEarly && static_cast<uint64_t>(on) * TickFrames < FirstHeardFrame) {
                        warning(line, "a note at beat " + beatText(offset + n.start) +
                                          " starts before frame 32768; the production queues its first device "
                                          "buffers before rendering it, so it would not be heard");
                        warnedEarly = true;
                    }
                    if (!warnedLate && static_cast<uint64_t>(on) * TickFrames >= SongEndFrame) {
                        warning(line, "a note at beat " + beatText(offset + n.start) + " lies after the song's end (420 s)");
                        warnedLate = true;
                    }
                    if (!warnedRange && !options_.scoreOnly && channelHasStrip(src.channel) &&
                        !channelCovers(src.channel, note)) {
                        warning(line, "note " + std::to_string(note) + " is outside the key range of every instrument on channel " +
                                          std::to_string(src.channel));
                        warnedRange = true;
                    }
                }
                for (const RampItem& r : list.ramps) expandRamp(r, offset, values, order);
            };
            addList(src.events, {0, 1}, 0, nullptr);
            for (const PlayItem& p : src.plays) {
                const Pattern* pattern = nullptr;
                for (const Pattern& candidate : patterns_) {
                    if (candidate.name == p.pattern) pattern = &candidate;
                }
                if (!pattern) {
                    error(p.line, "unknown pattern '" + p.pattern + "'");
                    continue;
                }
                for (int r = 0; r < p.times; ++r) addList(pattern->events, p.at + pattern->length * r, p.transpose, &p);
            }

            // Within a tick note offs come first, so a note struck again in the tick its
            // previous instance ends is released and restarted, not released at once.
            std::sort(notes.begin(), notes.end(), [](const TimedNote& a, const TimedNote& b) {
                if (a.event.tick != b.event.tick) return a.event.tick < b.event.tick;
                if ((a.event.velocity != 0) != (b.event.velocity != 0)) return a.event.velocity == 0;
                return a.order < b.order;
            });
            std::stable_sort(values.begin(), values.end(), [](const TimedValue& a, const TimedValue& b) {
                return a.event.tick < b.event.tick || (a.event.tick == b.event.tick && a.order < b.order);
            });
            CompiledTrack track;
            track.channel = static_cast<uint8_t>(src.channel);
            std::vector<NoteEvent> noteEvents;
            for (const TimedNote& n : notes) noteEvents.push_back(n.event);
            writeNoteLane(noteEvents, track.notes, track.velocities);
            std::vector<ValueEvent> lane;
            for (int c = -1; c < 16; ++c) {
                lane.clear();
                for (const TimedValue& v : values) {
                    if (v.lane == c) lane.push_back(v.event);
                }
                if (c < 0) writeBendLane(lane, track.pitchBend);
                else writeControllerLane(lane, track.controllers[c]);
            }
            for (const TimedNote& n : notes) lastTick = std::max(lastTick, n.event.tick);
            for (const TimedValue& v : values) lastTick = std::max(lastTick, v.event.tick);
            anyEvent = anyEvent || !notes.empty() || !values.empty();
            if (!warnedLate) {
                for (const TimedValue& v : values) {
                    if (static_cast<uint64_t>(v.event.tick) * TickFrames >= SongEndFrame) {
                        warning(src.line, "track '" + src.name + "' has bend or controller events after the song's end (420 s)");
                        break;
                    }
                }
            }
            tracks_.push_back(std::move(track));
        }
        if (!lengthGiven_) lengthFrames_ = (anyEvent ? (lastTick + 1) * TickFrames : 0) + TailFrames;
    }

    const CompileOptions options_;
    std::vector<Diagnostic> diagnostics_;
    Block block_ = Block::None;
    std::string blockName_;
    int blockLine_ = 0;
    StripBuild* strip_ = nullptr;
    StripBuild dummy_;
    bool hasChannel_ = false;
    std::vector<StripBuild> instruments_;
    std::vector<StripBuild> buses_;
    std::optional<StripBuild> master_;
    std::vector<Pattern> patterns_;
    std::vector<TrackSource> trackSources_;
    PatchBankRecords records_;
    std::vector<CompiledTrack> tracks_;
    uint32_t lengthFrames_ = 0;
    bool lengthGiven_ = false;
};

}  // namespace

uint32_t beatTick(int64_t numerator, int64_t denominator) { return tickOf({numerator, denominator}); }

CompiledSong compileSong(std::string_view source, const CompileOptions& options) {
    return Compiler(options).run(source);
}

void viewSong(const std::vector<uint8_t>& patchBank, const std::vector<CompiledTrack>& tracks, SongView& view) {
    view.tracks.clear();
    for (const CompiledTrack& t : tracks) {
        TrackData d;
        d.channel = t.channel;
        auto lane = [](const LaneStreams& l) {
            return l.active() ? ScoreLane{l.times.data(), l.values.data()} : ScoreLane{};
        };
        d.notes = lane(t.notes);
        d.velocities = t.notes.active() ? t.velocities.data() : nullptr;
        d.pitchBend = lane(t.pitchBend);
        for (int c = 0; c < 16; ++c) d.controllers[c] = lane(t.controllers[c]);
        view.tracks.push_back(d);
    }
    view.song.patchBank = patchBank.empty() ? nullptr : patchBank.data();
    view.song.patchBankSize = static_cast<uint32_t>(patchBank.size());
    view.song.tracks = view.tracks.empty() ? nullptr : view.tracks.data();
    view.song.trackCount = static_cast<int>(view.tracks.size());
}

}  // namespace vantrel::song

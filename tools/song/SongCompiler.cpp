#include "tools/song/SongCompiler.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "tools/song/PatchBankCheck.h"
#include "tools/song/ScoreBuilder.h"
#include "tools/song/SongSyntax.h"
#include "tools/song/SongVocabulary.h"

namespace vantrel::song {

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr uint32_t TailFrames = 88200;  // 2 s of release after the last event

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

    void finishTracks() {
        const BuiltScore score =
            buildScore(patterns_, trackSources_, options_.scoreOnly ? nullptr : &records_.instruments, diagnostics_);
        tracks_ = score.tracks;
        if (!lengthGiven_) lengthFrames_ = (score.anyEvent ? (score.lastTick + 1) * TickFrames : 0) + TailFrames;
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

/*
 * Walks every strip of a decoded patch bank (instruments, then buses, then master) and collects
 * errors and warnings tagged with the source line of the record. Checker holds the records and an
 * output list. run visits each strip, and strip checks the key range, sends, bend range, effects
 * and lanes; for instruments it also hands each of the 16 module records to module. The free
 * helpers build the names that messages quote. run moves its findings out, so one Checker serves a
 * single run.
 */
#include "tools/song/PatchBankCheck.h"

#include <algorithm>

#include "audio/Waveform.h"
#include "tools/song/SongVocabulary.h"

namespace vantrel::song {

namespace {

// Waveform selectors that play a wavetable, and the table each plays.
bool playsTable(uint8_t selector) {
    // Selectors from FirstWavetable up to, but not including, Sine play a table, and tableOf
    // numbers those tables from 0 in the same order.
    return selector >= waveformselector::FirstWavetable && selector < waveformselector::Sine;
}
int tableOf(uint8_t selector) { return selector - waveformselector::FirstWavetable; }

std::string quoted(const StripRecord& s) {
    switch (s.role) {
    // A name that already starts with its role word, as readPatchBank's "instrument 3" does, is
    // kept as it is, so no message doubles the word.
    case StripRole::Instrument: return s.name.rfind("instrument ", 0) == 0 ? s.name : "instrument '" + s.name + "'";
    case StripRole::Bus: return s.name.rfind("bus ", 0) == 0 ? s.name : "bus '" + s.name + "'";
    case StripRole::Master: return "master";
    }
    // This line is reached only by a role value outside the three cases.
    return s.name;
}

std::string moduleName(const StripRecord& s, int m) {
    // Each module takes 16 bytes of s.modules, and the low four bits of its first byte give its
    // kind.
    const int kind = s.modules[16 * m] & 0x0F;
    std::string text = "module " + std::to_string(m);
    if (!s.moduleLabels[m].empty()) text += " '" + s.moduleLabels[m] + "'";
    return text + " (" + moduleKindName(kind) + ")";
}

std::string paramName(int kind, int index) {
    const std::optional<ParamSyntax> p = moduleParam(kind, index);
    // When the vocabulary has no syntax for the index, the name falls back to p<index>.
    return p ? p->name : "p" + std::to_string(index);
}

class Checker {
public:
    explicit Checker(const PatchBankRecords& r) : records_(r) {}

    std::vector<Diagnostic> run() {
        for (const StripRecord& s : records_.instruments) strip(s);
        for (const StripRecord& s : records_.buses) strip(s);
        strip(records_.master);
        // ignoredTail is whatever readPatchBank left after the master record and any wavetables.
        if (records_.ignoredTail > 0) {
            warning(0, std::to_string(records_.ignoredTail) +
                           " bytes after the master record are ignored (16 wavetables need 8192)");
        }
        return std::move(out_);
    }

private:
    void error(int line, std::string message) { out_.push_back({line, true, std::move(message)}); }
    void warning(int line, std::string message) { out_.push_back({line, false, std::move(message)}); }

    void usesTable(int line, const std::string& who, int table) {
        // Table numbers outside 0..WavetableCount-1 are passed over here rather than reported.
        if (table >= 0 && table < WavetableCount && !records_.wavetableDefined[table]) {
            warning(line, who + " plays wavetable " + std::to_string(table) + ", which is not defined (silent)");
        }
    }

    void strip(const StripRecord& s) {
        const int line = s.line;
        if (s.keyLow > s.keyHigh) {
            error(line, quoted(s) + ": key range " + std::to_string(s.keyLow) + ".." + std::to_string(s.keyHigh) +
                            " covers no key");
        }
        if (s.role != StripRole::Bus) {
            // Only sends past the bank's bus count are flagged, and bus strips are exempt. With 3
            // buses, sends 3..15 are checked.
            for (size_t b = records_.buses.size(); b < 16; ++b) {
                if (s.sends[b] != 0) {
                    warning(line, quoted(s) + ": send to bus " + std::to_string(b) +
                                      ", which does not exist, is ignored");
                }
            }
        }
        if (s.role == StripRole::Instrument) {
            if (s.envelope[EnvBendRange] > MaxBendRange) {
                // The finding carries the envelope's own line when it has a nonzero one, and the
                // strip's line otherwise.
                error(s.envelopeLine ? s.envelopeLine : line,
                      quoted(s) + ": envelope bend range " + std::to_string(s.envelope[EnvBendRange]) +
                          " is above " + std::to_string(MaxBendRange) + " semitones");
            }
            for (int m = 0; m < 16; ++m) module(s, m);
        }
        // Even when the effect count is over the limit, every effect is still checked below.
        if (s.effects.size() > static_cast<size_t>(MaxEffects)) {
            error(line, quoted(s) + ": at most " + std::to_string(MaxEffects) + " effects per strip");
        }
        for (size_t e = 0; e < s.effects.size(); ++e) {
            const EffectSlot& fx = s.effects[e];
            const int at = fx.line ? fx.line : line;
            // Types at or past SourceEffectTypes only draw a warning. Of the known types, only a
            // flanger whose waveform parameter selects a table is checked for an undefined table.
            if (fx.type >= SourceEffectTypes) {
                warning(at, quoted(s) + ": effect " + std::to_string(e + 1) + " has type " + std::to_string(fx.type) +
                                ", which passes the block through");
            } else if (fx.type == effecttype::Flanger && playsTable(fx.params[flangerparameter::Waveform])) {
                usesTable(at, quoted(s) + " flanger", tableOf(fx.params[flangerparameter::Waveform]));
            }
        }
        for (int c = 0; c < 16; ++c) lane(s, c);
    }

    void module(const StripRecord& s, int m) {
        const uint8_t* bytes = &s.modules[16 * m];
        const int kind = bytes[0] & 0x0F;
        const int line = s.moduleLines[m] ? s.moduleLines[m] : s.line;
        const std::string who = quoted(s) + " " + moduleName(s, m);
        // Byte 0 is the kind, and each of bytes 1..15 is held to that kind's maximum for its
        // index.
        for (int i = 1; i < 16; ++i) {
            const uint8_t max = moduleParamMax(kind, i);
            if (bytes[i] > max) {
                error(line, who + ": " + paramName(kind, i) + " = " + std::to_string(bytes[i]) + " is above " +
                                std::to_string(max));
            }
        }
        if (isModulator(kind) && bytes[1] <= 15) {
            // The byte a modulator rewrites: (p2 mod 15) + 1 of module p1.
            const int target = bytes[1];
            // The target byte always lands in 1..15, so the kind byte is never driven; p2 = 20
            // gives byte 6. Only a target whose maximum is 255 passes, and any narrower byte is an
            // error.
            const int targetByte = bytes[2] % 15 + 1;
            const int targetKind = s.modules[16 * target] & 0x0F;
            const uint8_t max = moduleParamMax(targetKind, targetByte);
            if (max < 255) {
                error(line, who + " drives " + paramName(targetKind, targetByte) + " of " + moduleName(s, target) +
                                ", which must stay within 0.." + std::to_string(max));
            }
        }
        if (kind == 1 || kind == 6) {
            // Kinds 1 and 6 carry a waveform selector, kind 1 in byte 1 and kind 6 in byte 6.
            const uint8_t wave = bytes[kind == 1 ? 1 : 6];
            if (playsTable(wave)) usesTable(line, who, tableOf(wave));
        }
        // Bytes over 15 skip this check because they cannot index wavetableDefined. First 3 and
        // last 5 checks tables 3, 4 and 5; first 7 and last 2 checks only table 2.
        if (kind == 12 && bytes[1] <= 15 && bytes[2] <= 15) {
            // Tables first..last in turn, then last for good (only last when first > last).
            std::string missing;
            for (int t = std::min(bytes[1], bytes[2]); t <= bytes[2]; ++t) {
                if (!records_.wavetableDefined[t]) missing += (missing.empty() ? "" : ", ") + std::to_string(t);
            }
            if (!missing.empty()) warning(line, who + " plays wavetables " + missing + ", not defined (silent)");
        }
    }

    void lane(const StripRecord& s, int c) {
        const std::vector<LaneTarget>& targets = s.lanes[c];
        // Too many targets is an error, but every target is still examined below.
        if (targets.size() > static_cast<size_t>(MaxLaneTargets)) {
            error(s.line, quoted(s) + ": lane " + std::to_string(c) + " has more than " +
                              std::to_string(MaxLaneTargets) + " targets");
        }
        for (const LaneTarget& t : targets) {
            const int line = t.line ? t.line : s.line;
            const std::string who = quoted(s) + " lane " + std::to_string(c);
            // Module 0 addresses one of the instrument's 256 module bytes by offset; 1 and up name
            // an effect by its 1-based position.
            if (t.module == 0) {
                if (s.role != StripRole::Instrument) {
                    error(line, who + " targets module bytes, which only instruments have");
                    continue;
                }
                if (t.offset < 0 || t.offset > 255) {
                    error(line, who + " targets module byte " + std::to_string(t.offset) + ", outside 0..255");
                    continue;
                }
                // Offset 37, for example, is module 2, byte 5.
                const int m = t.offset / 16, i = t.offset % 16;
                if (i == 0) {
                    error(line, who + " targets the kind byte of " + moduleName(s, m));
                    continue;
                }
                const int kind = s.modules[16 * m] & 0x0F;
                const uint8_t max = moduleParamMax(kind, i);
                // The larger of min and max is checked, so a reversed range is caught too.
                if (std::max(t.min, t.max) > max) {
                    error(line, who + " moves " + paramName(kind, i) + " of " + moduleName(s, m) + " to " +
                                    std::to_string(std::max(t.min, t.max)) + ", above " + std::to_string(max));
                }
            } else {
                if (t.module > s.effects.size()) {
                    error(line, who + " targets effect " + std::to_string(t.module) + " but the strip has " +
                                    std::to_string(s.effects.size()));
                    continue;
                }
                // This is the last check for an effect target, so it needs no continue.
                if (t.offset < 0 || t.offset >= EffectParamBytes) {
                    error(line, who + " targets effect parameter " + std::to_string(t.offset) + ", outside 0..4095");
                }
            }
        }
    }

    const PatchBankRecords& records_;
    std::vector<Diagnostic> out_;
};

}  // namespace

// A fresh Checker is made on each call because run moves its findings out.
std::vector<Diagnostic> checkPatchBank(const PatchBankRecords& records) { return Checker(records).run(); }

}  // namespace vantrel::song

/*
 * Interprets the statements of an instrument, bus or master block one at a time. Plain settings go
 * straight into the StripRecord, while targets, lanes and sends are kept as text in the StripBuild
 * until the whole strip is read. stripStatement dispatches on the first token. module and effect
 * read an optional 'label:' and name=value settings on top of the kind's default bytes, and
 * envelope fills five bytes by name. The label maps, moduleCount and the effect list persist
 * across calls, so statement order decides module indices and effect numbers.
 */
#include "tools/song/StripStatements.h"

#include <optional>
#include <string>

#include "tools/song/SongVocabulary.h"
#include "tools/song/StatementArguments.h"

namespace vantrel::song {

namespace {

void envelope(StripRecord& r, const Statement& s, Diagnostics& d) {
    // Index k is where Names[k]'s value is stored in r.envelope, so reordering this list changes
    // the record layout.
    static const char* Names[] = {"attack", "decay", "release", "sustain", "bend"};  // stored order
    r.envelopeLine = s.line;
    for (size_t i = 1; i < s.tokens.size(); ++i) {
        const std::string& t = s.tokens[i];
        const size_t eq = t.find('=');
        int which = -1;
        for (int k = 0; k < 5; ++k) {
            // compare(0, eq, name) matches only the whole name, so "att=5" is not attack. A token
            // without '=' keeps which at -1.
            if (eq != std::string::npos && t.compare(0, eq, Names[k]) == 0) which = k;
        }
        if (which < 0) {
            d.error(s.line, "envelope takes " + joinNames(Names, 5) + " (as name=value), not '" + t + "'");
            continue;
        }
        long v = 0;
        // A repeated name overwrites the earlier value. Each bad token is reported and skipped
        // without stopping the others.
        if (!parseInteger(std::string_view(t).substr(eq + 1), v) || v < 0 || v > 255) {
            d.error(s.line, "envelope " + std::string(Names[which]) + " must be 0..255");
            continue;
        }
        r.envelope[which] = static_cast<uint8_t>(v);
    }
}

// "label:" before a kind; returns the index of the kind token.
size_t labelOf(const Statement& s, std::string& label, Diagnostics& d) {
    // At least one character must come before the colon, so a bare ':' is treated as the kind. The
    // label token is consumed even when it is rejected, so parsing still continues at token 2.
    if (s.tokens.size() >= 2 && s.tokens[1].size() > 1 && s.tokens[1].back() == ':') {
        label = s.tokens[1].substr(0, s.tokens[1].size() - 1);
        if (!validIdentifier(label) || slotName(label, "m") >= 0 || slotName(label, "fx") >= 0 || label == "modules") {
            d.error(s.line, "'" + label + "' cannot be a label (m0..m15, fx1.. and 'modules' name slots)");
            // Clearing the label lets the statement still define an unlabeled module or effect.
            label.clear();
        }
        return 2;
    }
    return 1;
}

// Module and effect labels share one name space per strip.
void checkLabelFree(const StripBuild& b, const std::string& label, int line, Diagnostics& d) {
    // This only reports the clash. Callers still assign the label, so the newer statement then
    // owns the name.
    if (b.moduleLabels.count(label) || b.effectLabels.count(label)) d.error(line, "label '" + label + "' is already used");
}

void module(StripBuild& b, const Statement& s, Diagnostics& d) {
    std::string label;
    const size_t k = labelOf(s, label, d);
    if (k >= s.tokens.size()) {
        d.error(s.line, "expected 'module [LABEL:] KIND name=value ...'");
        return;
    }
    const int kind = findModuleKind(s.tokens[k]);
    if (kind < 0) {
        d.error(s.line, "unknown module kind '" + s.tokens[k] + "' (" + moduleKindNames() + ")");
        return;
    }
    // Sixteen modules of 16 bytes fill the 256 module bytes that modules.N addresses.
    if (b.moduleCount == 16) {
        d.error(s.line, "an instrument has at most 16 modules");
        return;
    }
    // The index is taken before the settings are parsed. A module with bad settings therefore
    // still occupies its slot, and later indices keep statement order.
    const int index = b.moduleCount++;
    if (!label.empty()) {
        checkLabelFree(b, label, s.line, d);
        b.moduleLabels[label] = index;
        b.record.moduleLabels[index] = label;
    }
    b.record.moduleLines[index] = s.line;
    // Module i occupies bytes 16*i..16*i+15. Byte 0 is written last, from the kind and the modes.
    uint8_t* bytes = &b.record.modules[16 * index];
    defaultModuleBytes(kind, bytes);
    int inMode = 0, outMode = 0;
    bool targeted = false;
    const std::string kindName = moduleKindName(kind);
    forEachSetting(s, k + 1, d, [&](const std::string& key, const std::string& value) {
        if (key == "in" || key == "out") {
            const char* const* names = key == "in" ? InputModeNames : OutputModeNames;
            int mode = -1;
            for (int m = 0; m < 4; ++m) {
                // A mode may be given by name or by its number 0..3. An unknown mode is reported
                // and falls back to 0.
                if (value == names[m] || value == std::to_string(m)) mode = m;
            }
            if (mode < 0) d.error(s.line, key + " takes " + joinNames(names, 4) + ", not '" + value + "'");
            (key == "in" ? inMode : outMode) = mode < 0 ? 0 : mode;
            return;
        }
        if (key == "target") {
            if (!isModulator(kind)) {
                d.error(s.line, kindName + " is not a modulator and has no target");
            } else {
                // The target text is kept unresolved because it may name a module that a later
                // statement labels; resolveStrip writes the bytes.
                b.targets.push_back({index, value, s.line});
                targeted = true;
            }
            return;
        }
        const std::optional<ParamSyntax> param = findModuleParam(kind, key);
        if (!param) {
            d.error(s.line, kindName + " has no parameter '" + key + "' (" + moduleParamNames(kind) + ", or p1..p15)");
            return;
        }
        std::string why;
        uint8_t v = 0;
        if (!parseValue(param->style, value, v, why)) {
            d.error(s.line, kindName + " " + key + ": " + why);
            return;
        }
        bytes[param->index] = v;
        // Setting any ModuleIndex-style parameter also satisfies the target check below.
        targeted = targeted || param->style == ValueStyle::ModuleIndex;
    });
    // Without a target a modulator would rewrite byte 1 of module 0, whatever that is.
    if (isModulator(kind) && !targeted) d.error(s.line, kindName + " needs target=MODULE.PARAMETER");
    // The kind occupies bits 0-3, the input mode bits 4-5 and the output mode bits 6-7. For
    // example, kind 2, in 1 and out 3 give 2 | 16 | 192 = 210.
    bytes[0] = static_cast<uint8_t>(kind | (inMode << 4) | (outMode << 6));
}

void effect(StripBuild& b, const Statement& s, Diagnostics& d) {
    std::string label;
    const size_t k = labelOf(s, label, d);
    if (k >= s.tokens.size()) {
        d.error(s.line, "expected 'effect [LABEL:] TYPE name=value ...'");
        return;
    }
    const int type = findEffectType(s.tokens[k]);
    if (type < 0) {
        d.error(s.line, "unknown effect type '" + s.tokens[k] + "' (" + effectTypeNames() + ")");
        return;
    }
    // The count is checked before parsing, so a rejected effect does not take a number.
    if (b.record.effects.size() == static_cast<size_t>(MaxEffects)) {
        d.error(s.line, "a strip has at most " + std::to_string(MaxEffects) + " effects");
        return;
    }
    EffectSlot slot;
    slot.type = static_cast<uint8_t>(type);
    slot.line = s.line;
    slot.label = label;
    // Parameters start from the type's defaults, and settings overwrite them.
    defaultEffectParams(type, slot.params.data());
    const std::string typeName = effectTypeName(type);
    forEachSetting(s, k + 1, d, [&](const std::string& key, const std::string& value) {
        const std::optional<EffectParamRef> ref = findEffectParam(type, key);
        if (!ref) {
            d.error(s.line, typeName + " has no parameter '" + key + "' (" + effectParamNames(type) + ", or p0..p" +
                                std::to_string(EffectParamBytes - 1) + ")");
            return;
        }
        std::string why;
        uint8_t v = 0;
        if (!parseValue(ref->style, value, v, why)) {
            d.error(s.line, typeName + " " + key + ": " + why);
            return;
        }
        // One name can cover several bytes spaced by stride. For example, first 4, stride 8 and
        // count 2 write the same value to bytes 4 and 12.
        for (int j = 0; j < ref->count; ++j) slot.params[ref->first + j * ref->stride] = v;
    });
    b.record.effects.push_back(std::move(slot));
    if (!label.empty()) {
        checkLabelFree(b, label, s.line, d);
        // Effect numbers count from 1. The label maps to the size after push_back, so the first
        // effect is 1, matching fx1.
        b.effectLabels[label] = static_cast<int>(b.record.effects.size());
    }
}

}  // namespace

void stripStatement(StripBuild& b, const Statement& s, bool& hasChannel, Diagnostics& d) {
    StripRecord& r = b.record;
    const std::string& word = s.tokens[0];
    const size_t n = s.tokens.size();
    const bool instrument = r.role == StripRole::Instrument;
    // Both helpers report the error and return whether to go on, so branches chain them. Through
    // short-circuiting, arity is not checked once the role is wrong.
    auto onlyInstrument = [&]() {
        if (!instrument) d.error(s.line, "'" + word + "' belongs to instruments only");
        return instrument;
    };
    auto arity = [&](size_t count, const char* form) {
        if (n != count) d.error(s.line, std::string("expected '") + form + "'");
        return n == count;
    };
    if (word == "volume" || word == "width") {
        if (arity(2, word == "volume" ? "volume 0..255" : "width 0..255")) {
            // The byte argument binds by reference to r.volume or r.width. On failure the field
            // keeps its old value.
            byteArg(s, 1, word.c_str(), word == "volume" ? r.volume : r.width, d);
        }
    } else if (word == "pan") {
        if (!arity(2, "pan 0..255")) return;
        // The named positions map to 0, 128 and 255; anything else must be a number.
        if (s.tokens[1] == "left") r.pan = 0;
        else if (s.tokens[1] == "center") r.pan = 128;
        else if (s.tokens[1] == "right") r.pan = 255;
        else byteArg(s, 1, "pan", r.pan, d);
    } else if (word == "channel") {
        // hasChannel is set only when the channel parses, so a rejected channel leaves it
        // unchanged.
        if (arity(2, "channel 0..127") && byteArg(s, 1, "channel", r.channel, d, 127)) hasChannel = true;
    } else if (word == "keys") {
        if (!onlyInstrument() || !arity(3, "keys LOW HIGH")) return;
        int low = 0, high = 0;
        std::string why;
        if (!parseNote(s.tokens[1], low, why) || !parseNote(s.tokens[2], high, why)) {
            d.error(s.line, why.empty() ? "keys takes two notes" : why);
            return;
        }
        // An empty range is reported but still stored.
        if (low > high) d.error(s.line, "key range " + s.tokens[1] + ".." + s.tokens[2] + " covers no key");
        r.hasKeyRange = true;
        r.keyLow = static_cast<uint8_t>(low);
        r.keyHigh = static_cast<uint8_t>(high);
    } else if (word == "bus-only") {
        // This is reported, yet busOnly is still set if the arity is right.
        if (r.role == StripRole::Master) d.error(s.line, "the master always plays; 'bus-only' is for instruments and buses");
        if (arity(1, "bus-only")) r.busOnly = true;
    } else if (word == "send") {
        if (r.role != StripRole::Instrument) {
            d.error(s.line, "only instruments send to buses");
            return;
        }
        uint8_t level = 0;
        if (arity(3, "send BUS LEVEL") && byteArg(s, 2, "send level", level, d)) {
            // The bus name is kept as text in b.sends rather than checked here.
            b.sends.push_back({s.tokens[1], level, s.line});
        }
    } else if (word == "envelope") {
        if (onlyInstrument()) envelope(r, s, d);
    } else if (word == "module") {
        if (onlyInstrument()) module(b, s, d);
    } else if (word == "effect") {
        // Effects are accepted for every role, unlike envelope and module.
        effect(b, s, d);
    } else if (word == "lane") {
        int lane = 0;
        if (!arity(5, "lane 0..15 TARGET MIN MAX") || !laneArg(s, 1, lane, d)) return;
        // Target, min and max stay as text because min and max are parsed in the target's value
        // style, which is known only after resolution.
        b.lanes.push_back({lane, s.tokens[2], s.tokens[3], s.tokens[4], s.line});
    } else {
        d.error(s.line, "unknown strip statement '" + word +
                            "' (volume, pan, width, channel, keys, bus-only, send, envelope, module, effect, lane)");
    }
}

}  // namespace vantrel::song

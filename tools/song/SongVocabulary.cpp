/*
 * Maps the names used in a song source to the synthesizer's module kinds, effect types and
 * parameter slots, and parses written values into parameter bytes. Module parameters come from the
 * ModuleRules table, indexed by kind, which pairs each parameter slot with a ValueStyle; names,
 * defaults and maxima are read from ModuleKinds. Effect parameters use the EffectTypes table,
 * where multiband types are addressed as band stages laid out at a fixed stride. Lookups also
 * accept raw "pN" names, and the name and list functions turn the same tables back into text for
 * messages.
 */
#include "tools/song/SongVocabulary.h"

#include <cstring>

#include "audio/EffectRecord.h"
#include "audio/EffectTypes.h"
#include "audio/ModuleKinds.h"
#include "audio/Waveform.h"
#include "tools/song/SongSyntax.h"

namespace vantrel::song {

namespace {

using S = ValueStyle;

namespace wave = waveformselector;

// How each module parameter (by index p1..) is written in a source. Names, defaults and
// highest values are the synthesizer's ModuleKinds table, in the same order.
struct ParamRule {
    // The index is 1-based. It is the byte at this position in a module's 16-byte record, where
    // byte 0 holds the kind. It is also entry index − 1 in the kind's ModuleKinds parameters.
    uint8_t index;
    ValueStyle style;
};

constexpr ParamRule OscillatorRules[] = {{1, S::Waveform}, {2, S::Combine}, {3, S::Byte}, {4, S::Semitone},
                                         {5, S::Byte},     {6, S::Byte},    {7, S::Byte}};
constexpr ParamRule ResonantRules[] = {{1, S::Byte}, {2, S::Byte}, {3, S::Flag}, {4, S::Byte},
                                       {5, S::Byte}, {6, S::Byte}, {7, S::Byte}};
constexpr ParamRule SweepRules[] = {{1, S::Byte}, {2, S::Byte}, {3, S::Byte}, {4, S::SweepSemitone}};
constexpr ParamRule ClipperRules[] = {{1, S::Byte}, {2, S::Byte}};
constexpr ParamRule FolderRules[] = {{1, S::Byte}, {2, S::Byte}};
constexpr ParamRule LfoRules[] = {{1, S::ModuleIndex}, {2, S::TargetParam}, {3, S::Byte},
                                  {4, S::Byte},        {5, S::Byte},        {6, S::Waveform}};
constexpr ParamRule EnvelopeRules[] = {{1, S::ModuleIndex}, {2, S::TargetParam}, {3, S::Byte}, {4, S::Byte},
                                       {5, S::Byte},        {6, S::Byte},        {7, S::Byte}, {8, S::Byte},
                                       {9, S::Byte},        {10, S::Byte}};
constexpr ParamRule SaturatorRules[] = {{1, S::Byte}, {2, S::Byte}, {3, S::Byte}};
constexpr ParamRule SvfRules[] = {{1, S::Byte}, {2, S::Flag}};
constexpr ParamRule SamplerRules[] = {{1, S::Byte}, {2, S::Byte}, {3, S::Byte}, {4, S::Semitone}, {5, S::Byte}};
constexpr ParamRule VelocityRules[] = {{1, S::ModuleIndex}, {2, S::TargetParam}, {3, S::Byte}, {4, S::Byte}};
constexpr ParamRule WaveSequenceRules[] = {{1, S::TableIndex}, {2, S::TableIndex}, {3, S::Byte}, {4, S::Byte}};

struct KindRules {
    const ParamRule* rules;
    int count;
};

#define VANTREL_RULES(a) {a, static_cast<int>(sizeof(a) / sizeof(a[0]))}
// Indexed by kind. Kind 0 has no rules, so it has no named parameters, and its raw p1..p15 are all
// plain bytes.
const KindRules ModuleRules[SourceModuleKinds] = {
    {nullptr, 0},
    VANTREL_RULES(OscillatorRules),
    VANTREL_RULES(ResonantRules),
    VANTREL_RULES(SweepRules),
    VANTREL_RULES(ClipperRules),
    VANTREL_RULES(FolderRules),
    VANTREL_RULES(LfoRules),
    VANTREL_RULES(EnvelopeRules),
    VANTREL_RULES(SaturatorRules),
    VANTREL_RULES(SvfRules),
    VANTREL_RULES(SamplerRules),
    VANTREL_RULES(VelocityRules),
    VANTREL_RULES(WaveSequenceRules),
};

// Effect parameters written in another style than a byte (by type, index).
struct EffectStyleRule {
    int type;
    int index;
    ValueStyle style;
};
// Only the flanger's waveform parameter is read in another style; every other effect parameter is
// a byte.
constexpr EffectStyleRule EffectStyles[] = {{effecttype::Flanger, flangerparameter::Waveform, S::Waveform}};

ValueStyle effectParamStyle(int type, int index) {
    for (const EffectStyleRule& rule : EffectStyles) {
        if (rule.type == type && rule.index == index) return rule.style;
    }
    return S::Byte;
}

#undef VANTREL_RULES

// A whole number, also written with a leading '+'.
bool parseInt(std::string_view text, long& out) {
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    return parseInteger(text, out);
}

// "p12" -> 12; -1 when not of that form.
long rawIndex(std::string_view name) {
    // The character after 'p' must be a digit, so "p+3" and "pan" are not raw names. The rest must
    // parse whole, so "p1x" gives -1.
    if (name.size() < 2 || name[0] != 'p' || name[1] < '0' || name[1] > '9') return -1;
    long v = 0;
    return parseInt(name.substr(1), v) ? v : -1;
}

bool validKind(int kind) { return kind >= 0 && kind < SourceModuleKinds; }
bool validType(int type) { return type >= 0 && type < SourceEffectTypes; }

ParamSyntax syntaxOf(int kind, const ParamRule& rule) {
    const ModuleParameter& parameter = vantrel::ModuleKinds[kind].parameters[rule.index - 1];
    // Falls back to "pN" when the table leaves the parameter unnamed.
    return {parameter.name ? parameter.name : "p" + std::to_string(rule.index), rule.index, parameter.defaultValue,
            rule.style, parameter.max};
}

}  // namespace

int findModuleKind(std::string_view name) {
    for (int k = 0; k < SourceModuleKinds; ++k) {
        if (name == vantrel::ModuleKinds[k].name) return k;
    }
    return -1;
}

// kind & 0x0F keeps the index within 0..15, whatever bits sit above it.
const char* moduleKindName(int kind) { return vantrel::ModuleKinds[kind & 0x0F].name; }

bool isModulator(int kind) { return vantrel::ModuleKinds[kind & 0x0F].pass == vantrel::ModulePass::Modulation; }

std::string moduleKindNames() {
    std::string s;
    for (int k = 0; k < SourceModuleKinds; ++k) s += (k ? ", " : "") + std::string(vantrel::ModuleKinds[k].name);
    return s;
}

// Looks up by slot, not by position in the rule list; a slot without a rule gives nullopt.
std::optional<ParamSyntax> moduleParam(int kind, int index) {
    if (!validKind(kind)) return std::nullopt;
    const KindRules& r = ModuleRules[kind];
    for (int i = 0; i < r.count; ++i) {
        if (r.rules[i].index == index) return syntaxOf(kind, r.rules[i]);
    }
    return std::nullopt;
}

// Named parameters win. Otherwise p1..p15 is accepted for any kind, even an invalid one. A raw
// slot that has a rule returns that rule's syntax under its real name, so "p1" on the oscillator
// is read as a waveform. An unused slot is a plain byte with default 0 and maximum 255.
std::optional<ParamSyntax> findModuleParam(int kind, std::string_view name) {
    if (validKind(kind)) {
        const KindRules& r = ModuleRules[kind];
        for (int i = 0; i < r.count; ++i) {
            const ParamSyntax p = syntaxOf(kind, r.rules[i]);
            if (name == p.name) return p;
        }
    }
    // Raw bytes p1..p15 of any kind; unused ones are plain bytes.
    const long raw = rawIndex(name);
    if (raw < 1 || raw > 15) return std::nullopt;
    if (std::optional<ParamSyntax> p = moduleParam(kind, static_cast<int>(raw))) return p;
    return ParamSyntax{"p" + std::to_string(raw), static_cast<int>(raw), 0, S::Byte, 255};
}

std::string moduleParamNames(int kind) {
    std::string s;
    if (validKind(kind)) {
        for (int i = 0; i < ModuleRules[kind].count; ++i) s += (i ? ", " : "") + syntaxOf(kind, ModuleRules[kind].rules[i]).name;
    }
    // Kinds without rules, and out-of-range kinds, are listed as "none".
    return s.empty() ? "none" : s;
}

uint8_t moduleParamMax(int kind, int index) {
    const std::optional<ParamSyntax> p = moduleParam(kind & 0x0F, index);
    return p ? p->max : 255;
}

// Slots without a rule stay 0. An invalid kind gives all zeros, without even the kind byte.
void defaultModuleBytes(int kind, uint8_t bytes[16]) {
    std::memset(bytes, 0, 16);
    if (!validKind(kind)) return;
    bytes[0] = static_cast<uint8_t>(kind);
    for (int i = 0; i < ModuleRules[kind].count; ++i) {
        const int index = ModuleRules[kind].rules[i].index;
        bytes[index] = vantrel::ModuleKinds[kind].parameters[index - 1].defaultValue;
    }
}

int findEffectType(std::string_view name) {
    for (int t = 0; t < SourceEffectTypes; ++t) {
        if (name == EffectTypes[t].name) return t;
    }
    return -1;
}

// Out-of-range types are named "pass-through" in messages.
const char* effectTypeName(int type) { return validType(type) ? EffectTypes[type].name : "pass-through"; }

std::string effectTypeNames() {
    std::string s;
    for (int t = 0; t < SourceEffectTypes; ++t) s += (t ? ", " : "") + std::string(EffectTypes[t].name);
    return s;
}

namespace {

// The stages of a multiband type: its bands, and the sum stage when that has fields too.
int bandStages(const EffectTypeInfo& info) { return info.sumName ? SplitStages : SplitBands; }

// Counts the leading named fields, at most six. A field whose name is the empty string still
// counts, which is how a one-field band is addressed by its stage alone.
int bandFieldCount(const EffectTypeInfo& info) {
    int n = 0;
    while (n < 6 && info.bandFields[n].name) ++n;
    return n;
}

template <class Visit>
void forEachParameter(const EffectTypeInfo& info, Visit&& visit) {
    // The list ends at the first entry with a null name.
    for (const EffectParameter& parameter : info.parameters) {
        if (!parameter.name) break;
        visit(parameter);
    }
}

}  // namespace

// A raw "pN" works for every type, invalid ones included, and returns a single slot. A returned
// reference is (first slot, count, stride, style): count 1 means one slot, otherwise there is one
// slot per stage, spaced by stride.
std::optional<EffectParamRef> findEffectParam(int type, std::string_view name) {
    const long raw = rawIndex(name);
    if (raw >= 0) {
        if (raw >= EffectParameterCount) return std::nullopt;
        return EffectParamRef{static_cast<int>(raw), 1, 1, effectParamStyle(type, static_cast<int>(raw))};
    }
    if (!validType(type)) return std::nullopt;
    const EffectTypeInfo& info = EffectTypes[type];
    std::optional<EffectParamRef> found;
    forEachParameter(info, [&](const EffectParameter& parameter) {
        if (!found && name == parameter.name)
            found = EffectParamRef{parameter.index, 1, 1, effectParamStyle(type, parameter.index)};
    });
    // Flat names are matched first, so a band name never shadows one. Types without bands stop
    // here.
    if (found || info.bandStride == 0) return found;
    // "band3.threshold", "bands.threshold", "all.threshold", "sum.threshold"; for a
    // one-field band just "band3", "bands", "all" and the sum stage's own name.
    std::string_view stage = name, field;
    // Without a dot, the whole name is the stage and the field is empty, which matches only an
    // unnamed field.
    if (const size_t dot = name.find('.'); dot != std::string_view::npos) {
        stage = name.substr(0, dot);
        field = name.substr(dot + 1);
    }
    int f = -1;
    for (int i = 0; i < bandFieldCount(info); ++i) {
        if (field == info.bandFields[i].name) f = i;
    }
    // The field is resolved before the stage, so an unknown field fails whatever the stage.
    if (f < 0) return std::nullopt;
    const int stride = info.bandStride;
    // Example with stride 4 and field 1: "bands.X" covers slots 1, 5, 9 and so on, SplitBands of
    // them. "all" also covers the sum stage when the type has one.
    if (stage == "bands") return EffectParamRef{f, SplitBands, stride, S::Byte};
    if (stage == "all") return EffectParamRef{f, bandStages(info), stride, S::Byte};
    // The sum stage's fields sit after all the bands, at stride × SplitBands + field.
    if (info.sumName && stage == info.sumName) return EffectParamRef{stride * SplitBands + f, 1, 1, S::Byte};
    // Only single-digit band numbers below SplitBands are accepted. With stride 4 and field 1,
    // "band2" is slot 9.
    if (stage.size() == 5 && stage.substr(0, 4) == "band" && stage[4] >= '0' && stage[4] < '0' + SplitBands) {
        return EffectParamRef{stride * (stage[4] - '0') + f, 1, 1, S::Byte};
    }
    return std::nullopt;
}

std::string effectParamName(int type, int index) {
    if (validType(type)) {
        const EffectTypeInfo& info = EffectTypes[type];
        std::string found;
        forEachParameter(info, [&](const EffectParameter& parameter) {
            if (found.empty() && parameter.index == index) found = parameter.name;
        });
        if (!found.empty()) return found;
        const int stride = info.bandStride;
        // This reverses findEffectParam: slot 9 with stride 4 is stage 9/4 = 2 and field 9 % 4 =
        // 1, so it is named "band2.FIELD". The stage after the last band is the sum stage. Slots
        // in a stage beyond its fields fall through to "pN".
        if (stride > 0 && index >= 0 && index < bandStages(info) * stride && index % stride < bandFieldCount(info)) {
            const int band = index / stride;
            const std::string stageName = band < SplitBands ? "band" + std::to_string(band) : std::string(info.sumName);
            const char* field = info.bandFields[index % stride].name;
            // An empty field name leaves just the stage, as in "band3".
            return *field ? stageName + "." + field : stageName;
        }
    }
    return "p" + std::to_string(index);
}

std::string effectParamNames(int type) {
    if (!validType(type)) return "";
    const EffectTypeInfo& info = EffectTypes[type];
    std::string s;
    forEachParameter(info, [&](const EffectParameter& parameter) { s += (s.empty() ? "" : ", ") + std::string(parameter.name); });
    if (info.bandStride > 0) {
        const int fieldCount = bandFieldCount(info);
        std::string fields;
        for (int i = 0; i < fieldCount; ++i) fields += (i ? "|" : "") + std::string(info.bandFields[i].name);
        // One named field gives ".name", several give ".{a|b}", and a single unnamed field gives
        // no suffix.
        const std::string suffix = fields.empty() ? "" : "." + (fieldCount > 1 ? "{" + fields + "}" : fields);
        s += (s.empty() ? "" : ", ") + std::string("band0..band") + std::to_string(SplitBands - 1) + suffix + ", bands" +
             suffix + ", all" + suffix;
        if (info.sumName) s += ", " + std::string(info.sumName) + suffix;
    }
    return s;
}

void defaultEffectParams(int type, uint8_t* params) {
    std::memset(params, 0, EffectParameterCount);
    if (!validType(type)) return;
    const EffectTypeInfo& info = EffectTypes[type];
    forEachParameter(info, [&](const EffectParameter& parameter) { params[parameter.index] = parameter.defaultValue; });
    // After the flat defaults, band defaults are written into every stage, including the sum stage
    // when the type has one.
    for (int b = 0; b < (info.bandStride > 0 ? bandStages(info) : 0); ++b) {
        for (int f = 0; f < bandFieldCount(info); ++f) params[info.bandStride * b + f] = info.bandFields[f].defaultValue;
    }
}

// Each style first tries its own written forms. A break falls through to the generic byte reading
// at the end, while a return with why set stops there with a specific message.
bool parseValue(ValueStyle style, std::string_view text, uint8_t& out, std::string& why) {
    const std::string t(text);
    long v = 0;
    switch (style) {
    case S::Flag:
        if (t == "on" || t == "yes") { out = 1; return true; }
        if (t == "off" || t == "no") { out = 0; return true; }
        break;
    case S::Waveform: {
        // Selectors 0..4 by name, then the wavetables and the sine.
        static const char* Names[] = {"silence", "saw", "square", "triangle", "noise"};
        for (int i = 0; i < wave::FirstWavetable; ++i) {
            if (t == Names[i]) { out = static_cast<uint8_t>(i); return true; }
        }
        // Sine has its own selector, outside both the named range and the tables.
        if (t == "sine") { out = wave::Sine; return true; }
        if (t.rfind("table", 0) == 0 && t.size() > 5) {
            // "table3" selects FirstWavetable + 3. "table+3" and "table-1" break out here, and the
            // byte reading then cannot read them either.
            if (!parseInt(text.substr(5), v) || v < 0 || t[5] == '+') break;
            if (v >= wave::Wavetables) {
                why = "wavetable index " + std::to_string(v) + " is out of reach: a waveform plays tables 0.." +
                      std::to_string(wave::Wavetables - 1);
                return false;
            }
            out = static_cast<uint8_t>(wave::FirstWavetable + v);
            return true;
        }
        break;
    }
    case S::Combine: {
        static const char* Names[] = {"add", "subtract", "multiply", "bits", "replace"};
        for (int i = 0; i < 5; ++i) {
            if (t == Names[i]) { out = static_cast<uint8_t>(i); return true; }
        }
        break;
    }
    case S::Semitone:
    case S::SweepSemitone:
        // Only signed forms are offsets, stored around 24: "+7" becomes 31, "-5" becomes 19 and
        // "-24" becomes 0. Unsigned digits skip this branch and are read as a raw byte.
        if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
            long offset = 0;
            if (t[0] == '-' ? !parseInt(text.substr(1), offset) : !parseInt(text, offset)) break;
            if (t[0] == '-') offset = -offset;
            const long top = style == S::Semitone ? 24 : 23;  // the swept sine takes its byte mod 48
            if (offset < -24 || offset > top) {
                why = "semitone offset " + t + " is outside -24..+" + std::to_string(top);
                return false;
            }
            out = static_cast<uint8_t>(24 + offset);
            return true;
        }
        break;
    case S::TargetParam:
        // Written 1-based and stored 0-based, so "3" becomes 2. A value that is not a number does
        // not fall back to a raw byte.
        if (t[0] != '+' && parseInt(text, v)) {
            if (v < 1 || v > 15) {
                why = "parameter number " + t + " is outside 1..15";
                return false;
            }
            out = static_cast<uint8_t>(v - 1);
            return true;
        }
        why = "expected a parameter number 1..15 (or target=MODULE.PARAMETER)";
        return false;
    case S::ModuleIndex:
    case S::TableIndex:
        // Values 0..15 are kept. Numbers above 15 stop with a message, and other forms, such as
        // "-1", fall through to the byte reading.
        if (t[0] != '+' && parseInt(text, v) && v >= 0) {
            if (v > 15) {
                why = std::string(style == S::TableIndex ? "wavetable index " : "module index ") + t + " is outside 0..15";
                return false;
            }
            out = static_cast<uint8_t>(v);
            return true;
        }
        break;
    case S::Byte:
        break;
    }
    // A leading '+' is refused here. A leading '-' is parsed only so it can be reported: "-3"
    // gives "value -3 is outside 0..255".
    if (!t.empty() && t[0] != '+' && (t[0] == '-' ? parseInt(text.substr(1), v) : parseInt(text, v))) {
        if (t[0] == '-' || v > 255) {
            why = "value " + t + " is outside 0..255";
            return false;
        }
        out = static_cast<uint8_t>(v);
        return true;
    }
    // why is not cleared on entry, so a message the caller has already set is kept.
    if (why.empty()) why = "cannot read '" + t + "' as a value";
    return false;
}

}  // namespace vantrel::song

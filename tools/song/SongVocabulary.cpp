#include "tools/song/SongVocabulary.h"

#include <charconv>
#include <cstring>

namespace vantrel::song {

namespace {

using S = ValueStyle;

// Waveform selectors: 0 silence, 1 saw, 2 square, 3 triangle, 4 noise, 5..19 wavetables
// 0..14, 20 and above sine.
constexpr uint8_t SineSelector = 20;
constexpr int WavetableSelectorBase = 5;
constexpr int OscillatorTables = 15;

constexpr ParamInfo NoParams[] = {{"", 0, 0, S::Byte, 255}};

constexpr ParamInfo OscillatorParams[] = {
    {"wave", 1, SineSelector, S::Waveform, 255}, {"combine", 2, 0, S::Combine, 255},
    {"fine", 3, 128, S::Byte, 255},             // 128 = 0.02 % sharp; no byte is exact
    {"semitone", 4, 24, S::Semitone, 255},      // taken mod 49
    {"pan", 5, 128, S::Byte, 255},              {"amp", 6, 255, S::Byte, 255},
    {"phase", 7, 0, S::Byte, 255},
};
constexpr ParamInfo ResonantParams[] = {
    {"cutoff", 1, 128, S::Byte, 255}, {"resonance", 2, 0, S::Byte, 255}, {"highpass", 3, 0, S::Flag, 255},
    {"start", 4, 128, S::Byte, 255},  {"peak", 5, 128, S::Byte, 255},    {"attack", 6, 0, S::Byte, 255},
    {"decay", 7, 0, S::Byte, 255},
};
constexpr ParamInfo SweepParams[] = {
    {"time", 1, 35, S::Byte, 255},
    {"freq", 2, 40, S::Byte, 255},  // end frequency in Hz
    {"amp", 3, 255, S::Byte, 255},
    {"semitone", 4, 24, S::SweepSemitone, 255},
};
constexpr ParamInfo ClipperParams[] = {{"drive", 1, 0, S::Byte, 255}, {"level", 2, 255, S::Byte, 255}};
constexpr ParamInfo FolderParams[] = {{"drive", 1, 64, S::Byte, 255}, {"level", 2, 255, S::Byte, 255}};
constexpr ParamInfo LfoParams[] = {
    {"module", 1, 0, S::ModuleIndex, 15}, {"param", 2, 0, S::TargetParam, 255},
    {"max", 3, 255, S::Byte, 255},        {"min", 4, 0, S::Byte, 255},
    {"rate", 5, 64, S::Byte, 255},        {"wave", 6, SineSelector, S::Waveform, 255},
};
constexpr ParamInfo EnvelopeParams[] = {
    {"module", 1, 0, S::ModuleIndex, 15}, {"param", 2, 0, S::TargetParam, 255}, {"max", 3, 255, S::Byte, 255},
    {"min", 4, 0, S::Byte, 255},          {"attack", 5, 0, S::Byte, 255},       {"decay", 6, 64, S::Byte, 255},
    {"hold", 7, 0, S::Byte, 255},         {"release", 8, 0, S::Byte, 255},
    {"level", 9, 0, S::Byte, 255},     // held level after the decay
    {"velocity", 10, 0, S::Byte, 255},  // how much the note's velocity scales it
};
constexpr ParamInfo SaturatorParams[] = {
    {"gain", 1, 127, S::Byte, 255}, {"drive", 2, 0, S::Byte, 255}, {"out", 3, 127, S::Byte, 255}};
constexpr ParamInfo SvfParams[] = {{"cutoff", 1, 128, S::Byte, 255}, {"highpass", 2, 0, S::Flag, 255}};
constexpr ParamInfo SamplerParams[] = {
    {"instrument", 1, 0, S::Byte, 255}, {"gain", 2, 127, S::Byte, 255}, {"fine", 3, 128, S::Byte, 255},
    {"semitone", 4, 24, S::Semitone, 255}, {"pan", 5, 128, S::Byte, 255},
};
constexpr ParamInfo VelocityParams[] = {
    {"module", 1, 0, S::ModuleIndex, 15}, {"param", 2, 0, S::TargetParam, 255},
    {"min", 3, 0, S::Byte, 255},  // value at velocity 0
    {"max", 4, 255, S::Byte, 255},
};
constexpr ParamInfo WaveSequenceParams[] = {
    {"first", 1, 0, S::TableIndex, 15}, {"last", 2, 0, S::TableIndex, 15},
    {"gain", 3, 127, S::Byte, 255},     {"pan", 4, 128, S::Byte, 255},
};

#define VANTREL_PARAMS(a) a, static_cast<int>(sizeof(a) / sizeof(a[0]))

constexpr ModuleKindInfo ModuleKinds[ModuleKindCount] = {
    {0, "none", ModulePass::None, NoParams, 0},
    {1, "oscillator", ModulePass::Signal, VANTREL_PARAMS(OscillatorParams)},
    {2, "resonant", ModulePass::Signal, VANTREL_PARAMS(ResonantParams)},
    {3, "sweep", ModulePass::Signal, VANTREL_PARAMS(SweepParams)},
    {4, "clipper", ModulePass::Signal, VANTREL_PARAMS(ClipperParams)},
    {5, "folder", ModulePass::Signal, VANTREL_PARAMS(FolderParams)},
    {6, "lfo", ModulePass::Modulation, VANTREL_PARAMS(LfoParams)},
    {7, "envelope", ModulePass::Modulation, VANTREL_PARAMS(EnvelopeParams)},
    {8, "saturator", ModulePass::Signal, VANTREL_PARAMS(SaturatorParams)},
    {9, "svf", ModulePass::Signal, VANTREL_PARAMS(SvfParams)},
    {10, "sampler", ModulePass::Signal, VANTREL_PARAMS(SamplerParams)},
    {11, "velocity", ModulePass::Modulation, VANTREL_PARAMS(VelocityParams)},
    {12, "wavesequence", ModulePass::Signal, VANTREL_PARAMS(WaveSequenceParams)},
};

// Effects. Delay time: floor((p2 + 1) * 176400 / 256) frames, 689 per step.
constexpr ParamInfo DelayParams[] = {
    {"wet", 0, 0, S::Byte, 255}, {"feedback", 1, 0, S::Byte, 255}, {"time", 2, 31, S::Byte, 255},
    {"dry", 3, 255, S::Byte, 255}};
constexpr ParamInfo CompressorParams[] = {{"input", 54, 127, S::Byte, 255}};
constexpr BandFieldInfo CompressorFields[] = {
    {"gain", 127}, {"threshold", 127}, {"attack", 0}, {"ratio", 0}, {"release", 64}, {"makeup", 127}};
constexpr BandGroupInfo CompressorBands = {6, 8, true, "sum", VANTREL_PARAMS(CompressorFields)};
constexpr ParamInfo DistortionParams[] = {
    {"drive", 0, 127, S::Byte, 255}, {"knee", 1, 0, S::Byte, 255}, {"boost", 2, 127, S::Byte, 255},
    {"ceiling", 3, 255, S::Byte, 255}};
constexpr ParamInfo SampleHoldParams[] = {{"rate", 0, 0, S::Byte, 255}};
constexpr ParamInfo FlangerParams[] = {
    {"depth", 0, 2, S::Byte, 255}, {"rate", 1, 64, S::Byte, 255}, {"sweep", 2, 128, S::Byte, 255},
    {"mix", 3, 128, S::Byte, 255}, {"wave", 4, SineSelector, S::Waveform, 255}};
constexpr BandFieldInfo EqFields[] = {{"", 127}};
constexpr BandGroupInfo EqBands = {1, 8, true, "out", VANTREL_PARAMS(EqFields)};
constexpr ParamInfo MultibandDelayParams[] = {
    {"fbtime", 16, 0, S::Byte, 255}, {"feedback", 17, 0, S::Byte, 255}, {"dry", 18, 0, S::Byte, 255}};
constexpr BandFieldInfo MultibandDelayFields[] = {{"time", 0}, {"level", 255}};
constexpr BandGroupInfo MultibandDelayBands = {2, 8, false, "", VANTREL_PARAMS(MultibandDelayFields)};
constexpr BandFieldInfo SaturatorBandFields[] = {{"gain", 127}, {"drive", 0}};
constexpr BandGroupInfo SaturatorBands = {2, 8, true, "sum", VANTREL_PARAMS(SaturatorBandFields)};

constexpr EffectTypeInfo EffectTypes[EffectTypeCount] = {
    {0, "delay", VANTREL_PARAMS(DelayParams), nullptr},
    {1, "compressor", VANTREL_PARAMS(CompressorParams), &CompressorBands},
    {2, "distortion", VANTREL_PARAMS(DistortionParams), nullptr},
    {3, "samplehold", VANTREL_PARAMS(SampleHoldParams), nullptr},
    {4, "flanger", VANTREL_PARAMS(FlangerParams), nullptr},
    {5, "eq", NoParams, 0, &EqBands},
    {6, "mbdelay", VANTREL_PARAMS(MultibandDelayParams), &MultibandDelayBands},
    {7, "mbsaturator", NoParams, 0, &SaturatorBands},
};

#undef VANTREL_PARAMS

bool parseInt(std::string_view text, long& out) {
    if (text.empty()) return false;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (*begin == '+') ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, out);
    return ec == std::errc() && ptr == end;
}

// "p12" -> 12; -1 when not of that form.
long rawIndex(std::string_view name) {
    if (name.size() < 2 || name[0] != 'p') return -1;
    long v = 0;
    if (!parseInt(name.substr(1), v) || name[1] == '+' || name[1] == '-') return -1;
    return v;
}

}  // namespace

const ModuleKindInfo& moduleKind(int kind) { return ModuleKinds[(kind >= 0 && kind < ModuleKindCount) ? kind : 0]; }

const ModuleKindInfo* findModuleKind(std::string_view name) {
    for (const ModuleKindInfo& k : ModuleKinds) {
        if (name == k.name) return &k;
    }
    return nullptr;
}

const EffectTypeInfo& effectType(int type) { return EffectTypes[(type >= 0 && type < EffectTypeCount) ? type : 0]; }

const EffectTypeInfo* findEffectType(std::string_view name) {
    for (const EffectTypeInfo& t : EffectTypes) {
        if (name == t.name) return &t;
    }
    return nullptr;
}

const ParamInfo* moduleParam(const ModuleKindInfo& kind, int index) {
    for (int i = 0; i < kind.paramCount; ++i) {
        if (kind.params[i].index == index) return &kind.params[i];
    }
    return nullptr;
}

const ParamInfo* findModuleParam(const ModuleKindInfo& kind, std::string_view name) {
    for (int i = 0; i < kind.paramCount; ++i) {
        if (name == kind.params[i].name) return &kind.params[i];
    }
    // Raw bytes p1..p15 of any kind; unused ones are plain bytes.
    const long raw = rawIndex(name);
    if (raw < 1 || raw > 15) return nullptr;
    if (const ParamInfo* p = moduleParam(kind, static_cast<int>(raw))) return p;
    static const ParamInfo RawParams[16] = {
        {"p0", 0, 0, S::Byte, 255},   {"p1", 1, 0, S::Byte, 255},   {"p2", 2, 0, S::Byte, 255},
        {"p3", 3, 0, S::Byte, 255},   {"p4", 4, 0, S::Byte, 255},   {"p5", 5, 0, S::Byte, 255},
        {"p6", 6, 0, S::Byte, 255},   {"p7", 7, 0, S::Byte, 255},   {"p8", 8, 0, S::Byte, 255},
        {"p9", 9, 0, S::Byte, 255},   {"p10", 10, 0, S::Byte, 255}, {"p11", 11, 0, S::Byte, 255},
        {"p12", 12, 0, S::Byte, 255}, {"p13", 13, 0, S::Byte, 255}, {"p14", 14, 0, S::Byte, 255},
        {"p15", 15, 0, S::Byte, 255},
    };
    return &RawParams[raw];
}

uint8_t moduleParamMax(int kind, int index) {
    if (index < 1 || index > 15) return 255;
    const ParamInfo* p = moduleParam(moduleKind(kind), index);
    return p ? p->max : 255;
}

std::optional<EffectParamRef> findEffectParam(const EffectTypeInfo& type, std::string_view name) {
    for (int i = 0; i < type.paramCount; ++i) {
        const ParamInfo& p = type.params[i];
        if (name == p.name) return EffectParamRef{p.index, 1, 1, p.defaultValue, p.style};
    }
    const long raw = rawIndex(name);
    if (raw >= 0 && raw < 4096) {
        EffectParamRef ref{static_cast<int>(raw), 1, 1, 0, S::Byte};
        for (int i = 0; i < type.paramCount; ++i) {
            if (type.params[i].index == raw) ref.style = type.params[i].style;
        }
        return ref;
    }
    const BandGroupInfo* g = type.bands;
    if (!g) return std::nullopt;
    // "band3.threshold", "bands.threshold", "all.threshold", "sum.threshold"; for a
    // one-field group just "band3", "bands", "all" and the sum's own name.
    std::string_view stage = name, field;
    if (const size_t dot = name.find('.'); dot != std::string_view::npos) {
        stage = name.substr(0, dot);
        field = name.substr(dot + 1);
    }
    int fieldIndex = -1;
    for (int f = 0; f < g->fieldCount; ++f) {
        if (field == g->fields[f].name) fieldIndex = f;
    }
    if (fieldIndex < 0) return std::nullopt;
    const uint8_t def = g->fields[fieldIndex].defaultValue;
    if (stage == "bands") return EffectParamRef{fieldIndex, g->bands, g->stride, def, S::Byte};
    if (stage == "all") return EffectParamRef{fieldIndex, g->bands + (g->hasSum ? 1 : 0), g->stride, def, S::Byte};
    if (g->hasSum && stage == g->sumName) return EffectParamRef{g->stride * g->bands + fieldIndex, 1, 1, def, S::Byte};
    if (stage.size() == 5 && stage.substr(0, 4) == "band" && stage[4] >= '0' && stage[4] < '0' + g->bands) {
        return EffectParamRef{g->stride * (stage[4] - '0') + fieldIndex, 1, 1, def, S::Byte};
    }
    return std::nullopt;
}

std::string effectParamName(const EffectTypeInfo& type, int index) {
    for (int i = 0; i < type.paramCount; ++i) {
        if (type.params[i].index == index) return type.params[i].name;
    }
    if (const BandGroupInfo* g = type.bands) {
        const int stages = g->bands + (g->hasSum ? 1 : 0);
        if (index >= 0 && index < stages * g->stride) {
            const int band = index / g->stride;
            const char* field = g->fields[index % g->stride].name;
            std::string stage = band < g->bands ? "band" + std::to_string(band) : std::string(g->sumName);
            return *field ? stage + "." + field : stage;
        }
    }
    return "p" + std::to_string(index);
}

bool parseValue(ValueStyle style, std::string_view text, uint8_t& out, std::string& why) {
    const std::string t(text);
    long v = 0;
    switch (style) {
    case S::Flag:
        if (t == "on" || t == "yes") { out = 1; return true; }
        if (t == "off" || t == "no") { out = 0; return true; }
        break;
    case S::Waveform: {
        static const char* Names[] = {"silence", "saw", "square", "triangle", "noise"};
        for (int i = 0; i < 5; ++i) {
            if (t == Names[i]) { out = static_cast<uint8_t>(i); return true; }
        }
        if (t == "sine") { out = SineSelector; return true; }
        if (t.rfind("table", 0) == 0) {
            if (!parseInt(text.substr(5), v) || v < 0) break;
            if (v >= OscillatorTables) {
                why = "wavetable " + std::to_string(v) + " is out of reach: waveforms play tables 0..14";
                return false;
            }
            out = static_cast<uint8_t>(WavetableSelectorBase + v);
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
        if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
            long offset = 0;
            if (!parseInt(text, offset)) break;
            const long top = style == S::Semitone ? 24 : 23;  // the sweep takes its byte mod 48
            if (offset < -24 || offset > top) {
                why = "semitone offset " + t + " is outside -24..+" + std::to_string(top);
                return false;
            }
            out = static_cast<uint8_t>(24 + offset);
            return true;
        }
        break;
    case S::TargetParam:
        if (parseInt(text, v)) {
            if (v < 1 || v > 15) {
                why = "parameter number " + t + " is outside 1..15";
                return false;
            }
            out = static_cast<uint8_t>(v - 1);
            return true;
        }
        why = "expected a parameter number 1..15 (or use target=module.param)";
        return false;
    case S::ModuleIndex:
    case S::TableIndex:
        if (parseInt(text, v) && v >= 0 && v <= 255) {
            if (v > 15) {
                why = std::string(style == S::TableIndex ? "wavetable index " : "module index ") + t +
                      " is outside 0..15";
                return false;
            }
            out = static_cast<uint8_t>(v);
            return true;
        }
        break;
    case S::Byte:
        break;
    }
    if (parseInt(text, v) && t[0] != '+') {
        if (v < 0 || v > 255) {
            why = "value " + t + " is outside 0..255";
            return false;
        }
        out = static_cast<uint8_t>(v);
        return true;
    }
    if (why.empty()) why = "cannot read '" + t + "' as a value";
    return false;
}

void defaultModuleBytes(const ModuleKindInfo& kind, uint8_t bytes[16]) {
    std::memset(bytes, 0, 16);
    bytes[0] = kind.kind;
    for (int i = 0; i < kind.paramCount; ++i) bytes[kind.params[i].index] = kind.params[i].defaultValue;
}

void defaultEffectParams(const EffectTypeInfo& type, uint8_t* params) {
    std::memset(params, 0, 4096);
    for (int i = 0; i < type.paramCount; ++i) params[type.params[i].index] = type.params[i].defaultValue;
    if (const BandGroupInfo* g = type.bands) {
        const int stages = g->bands + (g->hasSum ? 1 : 0);
        for (int b = 0; b < stages; ++b) {
            for (int f = 0; f < g->fieldCount; ++f) params[g->stride * b + f] = g->fields[f].defaultValue;
        }
    }
}

}  // namespace vantrel::song

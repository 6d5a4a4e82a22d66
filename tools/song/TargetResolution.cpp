/*
 * Resolves the target texts saved in a StripBuild into byte offsets of the strip record.
 * resolveTarget reads 'LABEL.PARAM' as one of two things: a module parameter, named by label, mN
 * or the raw modules.N offset, or one or more effect parameter bytes, named by label or fxN.
 * resolveStrip uses it to write each modulator's target bytes and to append lane entries. It reads
 * module kinds from byte 0 of the record, so it needs every module statement applied first.
 */
#include "tools/song/TargetResolution.h"

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "tools/song/SongSyntax.h"
#include "tools/song/SongVocabulary.h"

namespace vantrel::song {

namespace {

// A lane or modulator target: "label.param", "m3.cutoff", "fx2.wet", "modules.N".
struct ResolvedTarget {
    int module = 0;  // 0: module bytes; k: effect k
    // Effect parameters can span several bytes, so one target may give several offsets. Module
    // targets always give one.
    std::vector<int> offsets;
    ValueStyle style = ValueStyle::Byte;
    int moduleIndex = -1;  // module targets: the module
    int param = 0;         // module targets: its parameter 1..15
};

bool resolveTarget(const StripBuild& b, const std::string& text, int line, bool modulesOnly, ResolvedTarget& out,
                   Diagnostics& d) {
    const size_t dot = text.find('.');
    // The split is at the first dot, and both sides must be non-empty.
    if (dot == std::string::npos || dot == 0 || dot + 1 == text.size()) {
        d.error(line, "a target is written LABEL.PARAM (for example filter.cutoff or fx1.wet), not '" + text + "'");
        return false;
    }
    const std::string label = text.substr(0, dot), param = text.substr(dot + 1);
    const bool instrument = b.record.role == StripRole::Instrument;
    // modules.N addresses raw bytes, and its style stays Byte. For example, modules.37 is module
    // 2, parameter 5.
    if (label == "modules") {
        long offset = 0;
        if (!parseInteger(param, offset)) {
            d.error(line, "modules.N takes a byte offset, not '" + param + "'");
            return false;
        }
        if (!instrument) {
            d.error(line, "lane target " + text + ": buses and the master have no module bytes");
            return false;
        }
        if (offset < 0 || offset > 255) {
            d.error(line, "lane target " + text + " is outside the instrument's 256 module bytes");
            return false;
        }
        out.module = 0;
        out.offsets = {static_cast<int>(offset)};
        out.moduleIndex = static_cast<int>(offset / 16);
        out.param = static_cast<int>(offset % 16);
        return true;
    }
    int moduleIndex = -1;
    // A label takes precedence over the mN slot name.
    if (auto it = b.moduleLabels.find(label); it != b.moduleLabels.end()) moduleIndex = it->second;
    else if (slotName(label, "m") >= 0) moduleIndex = slotName(label, "m");
    if (moduleIndex >= 0) {
        if (!instrument) {
            d.error(line, "target " + text + ": buses and the master have no modules");
            return false;
        }
        // Labels map to indices below 16, so only an mN name can exceed the range.
        if (moduleIndex >= 16) {
            d.error(line, "target " + text + " is outside the instrument's 16 modules");
            return false;
        }
        // The kind is the low 4 bits of the module's byte 0, as module() writes it.
        const int kind = b.record.modules[16 * moduleIndex] & 0x0F;
        const std::optional<ParamSyntax> p = findModuleParam(kind, param);
        if (!p) {
            const int raw = slotName(param, "p");
            // A pN name with N above 15 gets a range message; anything else is reported as an
            // unknown name.
            d.error(line, raw > 15 ? "target " + text + " is outside the module's parameters p1..p15"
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
    // Modulators may only target module bytes, so any remaining name is rejected before the effect
    // lookup.
    if (modulesOnly) {
        d.error(line, "a modulator's target is a module of its instrument; '" + label + "' is none");
        return false;
    }
    int effect = -1;
    if (auto it = b.effectLabels.find(label); it != b.effectLabels.end()) effect = it->second;
    else if (slotName(label, "fx") >= 0) effect = slotName(label, "fx");
    if (effect < 0) {
        d.error(line, "unknown target '" + label + "' (a module or effect label, m0..m15 or fx1..)");
        return false;
    }
    // Effects are numbered from 1. With 3 effects, fx1..fx3 are valid, while fx0 and fx4 are
    // rejected.
    if (effect < 1 || effect > static_cast<int>(b.record.effects.size())) {
        d.error(line, "lane target " + text + ": the strip has " + std::to_string(b.record.effects.size()) +
                        " effect(s), counted from fx1");
        return false;
    }
    const int type = b.record.effects[effect - 1].type;
    const std::optional<EffectParamRef> ref = findEffectParam(type, param);
    if (!ref) {
        const bool raw = param.size() > 1 && param[0] == 'p' && std::isdigit(static_cast<unsigned char>(param[1]));
        d.error(line, raw ? "lane target " + text + " is outside the effect's parameters p0..p4095"
                        : "lane target " + text + ": " + effectTypeName(type) + " has no parameter '" + param +
                              "'");
        return false;
    }
    out.module = effect;
    out.style = ref->style;
    for (int j = 0; j < ref->count; ++j) out.offsets.push_back(ref->first + j * ref->stride);
    return true;
}

}  // namespace

void resolveStrip(StripBuild& b, Diagnostics& d) {
    for (const PendingTarget& t : b.targets) {
        ResolvedTarget r;
        if (!resolveTarget(b, t.target, t.line, true, r, d)) continue;
        // Parameter 0 is the kind and mode byte, which modules.N reaches whenever N is a multiple
        // of 16.
        if (r.param < 1) {
            d.error(t.line, "a modulator cannot target the kind byte of a module");
            continue;
        }
        uint8_t* bytes = &b.record.modules[16 * t.module];
        // Byte 1 of the modulator holds the target module and byte 2 the parameter less one. For
        // example, m3.p5 writes 3 and 4.
        bytes[1] = static_cast<uint8_t>(r.moduleIndex);
        bytes[2] = static_cast<uint8_t>(r.param - 1);  // it rewrites byte (p2 mod 15) + 1
    }
    for (const PendingLane& l : b.lanes) {
        ResolvedTarget r;
        if (!resolveTarget(b, l.target, l.line, false, r, d)) continue;
        uint8_t min = 0, max = 0;
        std::string why;
        // min and max are parsed in the target's value style, which is why they were stored as
        // text.
        if (!parseValue(r.style, l.min, min, why) || !parseValue(r.style, l.max, max, why)) {
            d.error(l.line, "lane " + std::to_string(l.lane) + ": " + why);
            continue;
        }
        // An effect parameter spanning several bytes gives one lane entry per byte, each with the
        // same range and line.
        for (int offset : r.offsets) {
            b.record.lanes[l.lane].push_back({static_cast<uint8_t>(r.module), min, max,
                                              static_cast<int16_t>(offset), l.line});
        }
    }
}

}  // namespace vantrel::song

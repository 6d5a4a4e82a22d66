#pragma once
// The words a song source uses for module kinds, effect types and their parameter bytes.
// Names, defaults and layouts are the synthesizer's own (ModuleKinds, EffectTypes); this
// adds what only the source needs: how values are written and the bytes that must stay in
// range.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "audio/EffectTypes.h"

namespace vantrel::song {

// How a parameter's value is written in the source (all end up as one byte).
enum class ValueStyle : uint8_t {
    Byte,           // 0..255
    Flag,           // 0/1, also on/off
    Waveform,       // silence, saw, square, triangle, noise, table0..table14, sine
    Combine,        // add, subtract, multiply, bits, replace
    Semitone,       // 0..48 (24 = as written), also +N / -N (-24..+24)
    SweepSemitone,  // as Semitone, but taken mod 48: -24..+23
    ModuleIndex,    // 0..15, a module of the same instrument
    TargetParam,    // parameter number 1..15 of the target module, stored minus one
    TableIndex,     // 0..15, a wavetable
};

// One parameter byte as the source sees it.
struct ParamSyntax {
    std::string name;      // module: the synthesizer's name; raw bytes: "pN"
    int index = 0;         // module: p1..p15; effect: p0..p4095
    uint8_t defaultValue = 0;
    ValueStyle style = ValueStyle::Byte;
    // Values above this make the synthesizer read past its tables (module and wavetable
    // indices): neither written, nor reached by a lane or a modulator.
    uint8_t max = 255;
};

// Input mode (what happens to the signal before a module works) and output mode.
constexpr const char* InputModeNames[4] = {"none", "add", "load", "swap"};
constexpr const char* OutputModeNames[4] = {"none", "store", "add", "swap"};

constexpr int SourceModuleKinds = 13;  // kinds 0..12; 13..15 behave as 0 and are not named
constexpr int SourceEffectTypes = EffectTypeCount;

// Module kinds by the synthesizer's names ("oscillator", "resonant-filter", ...); -1 if none.
int findModuleKind(std::string_view name);
const char* moduleKindName(int kind);
bool isModulator(int kind);
std::string moduleKindNames();  // for messages: "none, oscillator, ..."

// A module parameter by name ("cutoff") or raw ("p5", any kind).
std::optional<ParamSyntax> findModuleParam(int kind, std::string_view name);
std::optional<ParamSyntax> moduleParam(int kind, int index);  // p1..p15; nothing if unused
std::string moduleParamNames(int kind);
uint8_t moduleParamMax(int kind, int index);
void defaultModuleBytes(int kind, uint8_t bytes[16]);

// Effect types by the synthesizer's names ("delay", "multiband-compressor", ...); -1 if none.
int findEffectType(std::string_view name);
const char* effectTypeName(int type);
std::string effectTypeNames();

// Effect parameter bytes addressed by a name: one byte, or several for the band
// aggregates "bands.x" (bands 0..7) and "all.x" (bands and the sum stage). Raw "pN" is
// p0..p4095.
struct EffectParamRef {
    int first = 0;
    int count = 1;  // 1, 8 or 9 bytes
    int stride = 1;
    ValueStyle style = ValueStyle::Byte;
};
std::optional<EffectParamRef> findEffectParam(int type, std::string_view name);
std::string effectParamName(int type, int index);  // "pN" when it has no name
std::string effectParamNames(int type);
void defaultEffectParams(int type, uint8_t* params /* EffectParameterCount */);

// Parses a value written in `style`. Returns false with a reason for a bad value.
bool parseValue(ValueStyle style, std::string_view text, uint8_t& out, std::string& why);

}  // namespace vantrel::song

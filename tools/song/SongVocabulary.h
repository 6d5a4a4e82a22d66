#pragma once
// The names a song source uses for module kinds, effect types and their parameter
// bytes: one table each, read by the compiler, the patch bank checker and the tests.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::song {

// How a parameter's value is written in the source (all end up as one byte).
enum class ValueStyle : uint8_t {
    Byte,          // 0..255
    Flag,          // 0/1, also on/off
    Waveform,      // silence, saw, square, triangle, noise, table0..table14, sine
    Combine,       // add, subtract, multiply, bits, replace
    Semitone,      // 0..48 (24 = as written), also +N / -N (-24..+24)
    SweepSemitone, // as Semitone, but taken mod 48: -24..+23
    ModuleIndex,   // 0..15, a module of the same instrument
    TargetParam,   // parameter number 1..15 of the target module, stored minus one
    TableIndex,    // 0..15, a wavetable
};

struct ParamInfo {
    const char* name;
    uint8_t index;         // module: p1..p15; effect: p0..
    uint8_t defaultValue;
    ValueStyle style;
    // Values above this make the synthesizer read past its tables (module and wavetable
    // indices): neither written, nor reached by a lane or a modulator.
    uint8_t max;
};

enum class ModulePass : uint8_t { None, Signal, Modulation };

struct ModuleKindInfo {
    uint8_t kind;
    const char* name;
    ModulePass pass;
    const ParamInfo* params;
    int paramCount;
};

// Per-band fields of the multiband effects: band b's field f is p(first + stride*b + f);
// band `bands` (when hasSum) is the stage on the bands' sum.
struct BandFieldInfo {
    const char* name;  // "" when the band has one field: "band3" rather than "band3.gain"
    uint8_t defaultValue;
};

struct BandGroupInfo {
    uint8_t stride;
    uint8_t bands;          // 8 split bands
    bool hasSum;            // a ninth stage on the sum, named sumName
    const char* sumName;
    const BandFieldInfo* fields;
    int fieldCount;
};

struct EffectTypeInfo {
    uint8_t type;
    const char* name;
    const ParamInfo* params;  // the plain parameters
    int paramCount;
    const BandGroupInfo* bands;  // null for single-band effects
};

// Input mode (what happens to the signal before a module works) and output mode.
constexpr const char* InputModeNames[4] = {"none", "add", "load", "swap"};
constexpr const char* OutputModeNames[4] = {"none", "store", "add", "swap"};

constexpr int ModuleKindCount = 13;  // kinds 0..12; 13..15 behave as 0
constexpr int EffectTypeCount = 8;

const ModuleKindInfo& moduleKind(int kind);  // kinds 13..15 map to the entry of kind 0
const ModuleKindInfo* findModuleKind(std::string_view name);
const EffectTypeInfo& effectType(int type);  // type 0..7
const EffectTypeInfo* findEffectType(std::string_view name);

// A module parameter by name ("cutoff") or raw ("p5").
const ParamInfo* findModuleParam(const ModuleKindInfo& kind, std::string_view name);
const ParamInfo* moduleParam(const ModuleKindInfo& kind, int index);  // p1..p15, null if unused

// Effect parameter bytes addressed by a name: one byte, or several for the band
// aggregates "bands.x" (bands 0..7) and "all.x" (bands and sum). Raw "pN" is N (0..4095).
struct EffectParamRef {
    int first = 0;        // first parameter index
    int count = 0;        // 1, 8 or 9 bytes
    int stride = 1;
    uint8_t defaultValue = 0;
    ValueStyle style = ValueStyle::Byte;
};
std::optional<EffectParamRef> findEffectParam(const EffectTypeInfo& type, std::string_view name);
// The name of effect parameter p (for messages); "pN" when it has none.
std::string effectParamName(const EffectTypeInfo& type, int index);

// The highest value a module byte may hold (kind byte and unused parameters: 255).
uint8_t moduleParamMax(int kind, int index);

// Parses a value written in `style`. Returns false with a reason for a bad value.
bool parseValue(ValueStyle style, std::string_view text, uint8_t& out, std::string& why);

// Default module and effect parameter bytes.
void defaultModuleBytes(const ModuleKindInfo& kind, uint8_t bytes[16]);
void defaultEffectParams(const EffectTypeInfo& type, uint8_t* params /* 4096 */);

}  // namespace vantrel::song

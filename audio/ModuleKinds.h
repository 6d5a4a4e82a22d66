#pragma once
#include <cstdint>

#include "audio/SynthMath.h"

namespace vantrel {

struct SynthContext;
struct Voice;
union ModuleState;

// Byte 0 of a module record: kind in bits 0..3, input mode in bits 4..5, output mode in
// bits 6..7. Bytes 1..15 are the parameters p1..p15.
constexpr int ModuleRecordSize = 16;
inline int moduleKind(uint8_t head) { return head & 0x0F; }
inline int moduleInputMode(uint8_t head) { return (head >> 4) & 3; }
inline int moduleOutputMode(uint8_t head) { return head >> 6; }

enum class ModulePass : uint8_t {
    None,        // kinds 0, 13, 14, 15: only the routing bits act
    Signal,      // generates or processes the voice's stereo signal
    Modulation,  // rewrites one parameter byte of a module for the current sample
};

// One parameter byte of a module kind: its name (in song sources too), the value a new
// module starts with, and the highest value the kind accepts.
struct ModuleParameter {
    const char* name;  // null past the last parameter used
    uint8_t defaultValue;
    uint8_t max;
};

// What the chain and the song tools need of a module kind; the record is the module's
// 16 bytes, so record[1] is p1.
struct ModuleKindInfo {
    const char* name;
    ModulePass pass;
    ModuleParameter parameters[15];  // p1..p15
    // Note-on set-up beyond the zeroed state (null: none).
    void (*init)(SynthContext&, const Voice&, const uint8_t* record, ModuleState&);
    // Signal pass (null for modulators and the empty kinds).
    void (*run)(SynthContext&, const Voice&, const uint8_t* record, ModuleState&, Stereo&);
    // Modulation pass: the value m; the target byte becomes record[low] (1 - m) + record[high] m.
    double (*modulate)(SynthContext&, const Voice&, const uint8_t* record, ModuleState&);
    uint8_t lowParameter;
    uint8_t highParameter;
};

// Kinds 0..15 by number.
extern const ModuleKindInfo ModuleKinds[16];

}  // namespace vantrel

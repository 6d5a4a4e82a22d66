#pragma once
#include <cstdint>

namespace vantrel {

// Working memory of the modulator kinds (LFO, envelope, velocity): the target byte's own
// value, written back after the sample, and the modulator's clock.
struct ModulatorState {
    uint8_t savedByte;
    int32_t counter;  // envelope: samples since note-on
    double phase;     // LFO: radians, 0..2π
};

}  // namespace vantrel

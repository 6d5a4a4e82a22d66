#pragma once
#include <cstdint>

#include "audio/MixerStrip.h"
#include "audio/PatchBankFormat.h"
#include "audio/SynthContext.h"

namespace vantrel {

// The patch bank block's layout is audio/PatchBankFormat.h.
constexpr int PatchBankWavetableBytes = patchbank::WavetableBytes;  // 8192

struct PatchBankError {
    char text[200] = {};
};

// Parses `length` bytes at `block` into `strips` and `wavetables`. Returns the bytes
// consumed, or -1 when the block is rejected: wrong magic, a record running past the
// block's end, or a lane target outside the block it addresses. A rejected block leaves
// `strips` and `wavetables` untouched and says why in `error`.
int parsePatchBank(const uint8_t* block, uint32_t length, MixerStrips& strips,
                   double (&wavetables)[WavetableCount][WavetableLength], PatchBankError& error);

}  // namespace vantrel

#pragma once
#include <cstdint>

#include "audio/MixerStrip.h"
#include "audio/SynthContext.h"

namespace vantrel {

// The patch bank block: "MZ", instrument count (u8), bus count (low 4 bits of a u8), the
// instrument records, the bus records, one master record, then optionally 16 wavetables
// of 512 signed bytes. A strip record is volume, pan, busOnly, channel byte (bit 7: key
// low and key high follow), width, 16 sends; an instrument record then carries the
// envelope (attack, decay, release, sustain, bend range) and 256 module bytes; every
// record ends with the effect count (u8), each effect as a type byte and 4096 parameter
// bytes, and 16 controller lane lists, each a count (u8) and that many 5-byte targets:
// block (u8: 0 = module bytes, k = the k-th effect's parameters), min, max, offset (i16 LE).
constexpr int PatchBankWavetableBytes = WavetableCount * WavetableLength;  // 8192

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

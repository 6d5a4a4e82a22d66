#pragma once
// The patch bank block's layout: one description for the synthesizer that reads it
// (audio/PatchBank.cpp) and the song tools that write, read back and check it
// (tools/song/PatchBankLayout.cpp).
//
// "MZ", instrument count (u8), bus count (low 4 bits of a u8), the instrument records, the
// bus records, one master record, then optionally 16 wavetables of 512 signed bytes. A
// strip record is volume, pan, busOnly, channel byte (bit 7: key low and key high follow),
// width, 16 sends; an instrument record then carries the envelope (attack, decay, release,
// sustain, bend range) and 256 module bytes; every record ends with the effect count (u8),
// each effect as a type byte and 4096 parameter bytes, and 16 controller lane lists, each a
// count (u8) and that many 5-byte targets: block (u8: 0 = module bytes, k = the k-th
// effect's parameters), min, max, offset (i16 LE).
#include <cstdint>

namespace vantrel::patchbank {

constexpr uint8_t Magic[2] = {'M', 'Z'};
constexpr int HeaderBytes = 4;        // magic, instrument count, bus count
constexpr int MaxInstruments = 255;   // one count byte
constexpr int MaxBuses = 15;          // four bits of the bus count byte
constexpr int StripHeaderBytes = 4;   // volume, pan, busOnly, channel byte
constexpr uint8_t KeyRangeFlag = 0x80;
constexpr int KeyRangeBytes = 2;
constexpr int SendCount = 16;         // after the width byte
constexpr int EnvelopeBytes = 5;
constexpr int ModuleBytes = 256;      // 16 modules of 16 bytes
constexpr int EffectParameterBytes = 4096;
constexpr int LaneCount = 16;
constexpr int LaneTargetBytes = 5;
constexpr int WavetableCount = 16;
constexpr int WavetableLength = 512;
constexpr int WavetableBytes = WavetableCount * WavetableLength;  // 8192

}  // namespace vantrel::patchbank

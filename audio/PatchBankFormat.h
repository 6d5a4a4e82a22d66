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
constexpr int MaxEffects = 255;       // one count byte per strip
constexpr int EffectParameterBytes = 4096;
constexpr int LaneCount = 16;
constexpr int LaneTargetBytes = 5;
constexpr int MaxLaneTargets = 255;   // one count byte per lane
constexpr int WavetableCount = 16;
constexpr int WavetableLength = 512;
constexpr int WavetableBytes = WavetableCount * WavetableLength;  // 8192

// The parts of a strip record, in stored order.
enum class StripPart { Header, KeyRange, WidthAndSends, Envelope, Modules, EffectCount, Effect, LaneCount, LaneTarget };

// One strip record as it lies in the block; every pointer points into it.
struct StripRecordBytes {
    const uint8_t* header = nullptr;         // volume, pan, busOnly, channel byte
    const uint8_t* keyRange = nullptr;       // key low, key high; null without KeyRangeFlag
    const uint8_t* widthAndSends = nullptr;  // width, then SendCount sends
    const uint8_t* envelope = nullptr;       // instruments only
    const uint8_t* modules = nullptr;        // instruments only
    int effectCount = 0;
    const uint8_t* effects = nullptr;        // effectCount records of a type byte and the parameters
    int laneTargetCount[LaneCount] = {};
    const uint8_t* laneTargets[LaneCount] = {};  // LaneTargetBytes each
};

// Where the block ended inside a record: the part being read, the offset it starts at and
// the bytes it takes.
struct StripTruncation {
    StripPart part = StripPart::Header;
    uint32_t position = 0;
    uint32_t needed = 0;
};

// The one reader of a strip record, for the synthesizer and the song tools. Reads the
// record of `length`-byte `block` at `position` (an instrument's when `instrument`) and
// moves `position` past it; false, saying where, when the block ends inside it.
bool readStripRecord(const uint8_t* block, uint32_t length, uint32_t& position, bool instrument,
                     StripRecordBytes& strip, StripTruncation& truncation);

// Lane target fields: block (0 module bytes, k effect k's parameters), min, max, offset.
inline int laneTargetOffset(const uint8_t* target) { return static_cast<int16_t>(target[3] | (target[4] << 8)); }

}  // namespace vantrel::patchbank

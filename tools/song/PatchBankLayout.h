#pragma once
// The patch bank block as records: what the song compiler builds and writes, and what a
// raw patch bank file reads back into for checking.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/PatchBankFormat.h"

namespace vantrel::song {

// The block's layout is audio/PatchBankFormat.h, shared with the synthesizer.
using patchbank::MaxBuses;
using patchbank::MaxEffects;
using patchbank::MaxInstruments;
using patchbank::MaxLaneTargets;
using patchbank::WavetableCount;
using patchbank::WavetableLength;
constexpr int EffectParamBytes = patchbank::EffectParameterBytes;
constexpr int MaxBendRange = 24;       // semitones; the semitone table ends two octaves up

// Envelope bytes in stored order.
enum EnvelopeByte { EnvAttack, EnvDecay, EnvRelease, EnvSustain, EnvBendRange };

struct EffectSlot {
    uint8_t type = 0;
    std::vector<uint8_t> params = std::vector<uint8_t>(EffectParamBytes, 0);
    std::string label;
    int line = 0;  // source line, 0 when read from a raw block
};

// One controller lane target: module 0 is the instrument's 256 module bytes, module k >= 1
// the k-th effect's parameters.
struct LaneTarget {
    uint8_t module = 0;
    uint8_t min = 0;
    uint8_t max = 0;
    int16_t offset = 0;
    int line = 0;
};

enum class StripRole { Instrument, Bus, Master };

struct StripRecord {
    StripRole role = StripRole::Instrument;
    std::string name;
    int line = 0;
    uint8_t volume = 255;
    uint8_t pan = 128;
    bool busOnly = false;
    uint8_t channel = 0;  // 0..127
    bool hasKeyRange = false;
    uint8_t keyLow = 0;
    uint8_t keyHigh = 127;
    uint8_t width = 255;
    std::array<uint8_t, patchbank::SendCount> sends{};
    // Instrument records only.
    std::array<uint8_t, patchbank::EnvelopeBytes> envelope{0, 0, 0, 255, 0};
    int envelopeLine = 0;
    std::array<uint8_t, patchbank::ModuleBytes> modules{};
    std::array<int, 16> moduleLines{};
    std::array<std::string, 16> moduleLabels;
    std::vector<EffectSlot> effects;
    std::array<std::vector<LaneTarget>, patchbank::LaneCount> lanes;
};

inline StripRecord masterRecord() {
    StripRecord s;
    s.role = StripRole::Master;
    s.name = "master";
    return s;
}

struct PatchBankRecords {
    std::vector<StripRecord> instruments;
    std::vector<StripRecord> buses;
    StripRecord master = masterRecord();
    bool hasWavetables = false;
    std::array<std::array<int8_t, WavetableLength>, WavetableCount> wavetables{};
    std::array<bool, WavetableCount> wavetableDefined{};
    std::array<int, WavetableCount> wavetableLines{};
    size_t ignoredTail = 0;  // bytes after the master record that are not wavetables
};

// Writes the block. The records must respect the counts above (checkPatchBank says so).
std::vector<uint8_t> writePatchBank(const PatchBankRecords& records);

// Reads a block written by anyone, checking every length against the block's end. On
// failure returns false and says where the block stops making sense.
bool readPatchBank(const std::vector<uint8_t>& block, PatchBankRecords& records, std::string& error);

}  // namespace vantrel::song

#pragma once
// Reads a SoundFont 2 bank (RIFF 'sfbk'): preset, instrument and sample headers with their
// zones' generators, and the 16-bit sample data. The file comes from outside: every
// offset, size and index is checked before use, and a bad file is refused with a reason.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/song/Diagnostic.h"

namespace vantrel::song {

// Generator operators this system reads; the numbers are the file format's.
enum class Generator : uint16_t {
    StartOffset = 0,
    EndOffset = 1,
    LoopStartOffset = 2,
    LoopEndOffset = 3,
    StartCoarseOffset = 4,
    EndCoarseOffset = 12,
    Pan = 17,
    AttackVolEnv = 34,
    HoldVolEnv = 35,
    DecayVolEnv = 36,
    SustainVolEnv = 37,
    ReleaseVolEnv = 38,
    Instrument = 41,
    KeyRange = 43,
    VelocityRange = 44,
    LoopStartCoarseOffset = 45,
    InitialAttenuation = 48,
    LoopEndCoarseOffset = 50,
    CoarseTune = 51,
    FineTune = 52,
    SampleId = 53,
    SampleModes = 54,
    ScaleTuning = 56,
    ExclusiveClass = 57,
    OverridingRootKey = 58,
};
constexpr int GeneratorCount = 61;  // operators 0..60 are defined; others are ignored

// The generators one zone sets; an operator not set takes its default where it is used.
struct GeneratorSet {
    uint16_t amount[GeneratorCount] = {};
    uint64_t set = 0;

    bool has(Generator g) const { return (set >> static_cast<int>(g)) & 1u; }
    int16_t value(Generator g, int16_t fallback) const {
        return has(g) ? static_cast<int16_t>(amount[static_cast<int>(g)]) : fallback;
    }
    uint8_t rangeLow(Generator g) const { return has(g) ? static_cast<uint8_t>(amount[static_cast<int>(g)]) : 0; }
    uint8_t rangeHigh(Generator g) const {
        return has(g) ? static_cast<uint8_t>(amount[static_cast<int>(g)] >> 8) : 127;
    }
    void put(uint16_t op, uint16_t a) {
        if (op >= GeneratorCount) return;
        amount[op] = a;
        set |= uint64_t{1} << op;
    }
};

struct SoundFontZone {
    GeneratorSet generators;
};

// A preset (bank, program) or an instrument: its zones in file order, the global zone
// (the first one when it names no instrument or sample) kept apart.
struct SoundFontPreset {
    std::string name;
    uint16_t program = 0;
    uint16_t bank = 0;
    bool hasGlobal = false;
    SoundFontZone global;
    std::vector<SoundFontZone> zones;  // each names an instrument
};

struct SoundFontInstrument {
    std::string name;
    bool hasGlobal = false;
    SoundFontZone global;
    std::vector<SoundFontZone> zones;  // each names a sample
};

// Sample types: mono, the right or left half of a stereo pair, linked; 0x10 marks the
// compressed samples of version 3 banks, 0x8000 a ROM.
constexpr uint16_t SampleMono = 1, SampleRight = 2, SampleLeft = 4, SampleLinked = 8, SampleCompressed = 0x10,
                   SampleRom = 0x8000;

// A sample header; start, end and the loop are in sample points of the whole data chunk
// (end and loop end are one past the last point). start <= end <= the data's length;
// the loop is only kept when it lies inside [start, end] and is not empty.
struct SoundFontSample {
    std::string name;
    uint32_t start = 0, end = 0;
    bool loopValid = false;
    uint32_t loopStart = 0, loopEnd = 0;
    uint32_t sampleRate = 0;
    uint8_t originalPitch = 60;
    int8_t pitchCorrection = 0;  // cents
    uint16_t type = SampleMono;
};

struct SoundFont {
    std::string name;
    std::vector<SoundFontPreset> presets;
    std::vector<SoundFontInstrument> instruments;
    std::vector<SoundFontSample> samples;
    std::vector<int16_t> data;  // the 'smpl' chunk
};

// Limits far beyond any real bank (a General MIDI bank has a few hundred headers of each
// kind), so a hostile file cannot make the reader allocate without bound.
constexpr uint32_t MaxSoundFontHeaders = 65535;
constexpr uint32_t MaxSoundFontGenerators = 1u << 22;

// Reads a whole SoundFont already in memory. On failure returns false with one error in
// `findings`; warnings (skipped zones or loops) are added either way.
bool readSoundFont(const std::vector<uint8_t>& file, SoundFont& out, std::vector<Diagnostic>& findings);

}  // namespace vantrel::song

#pragma once
// Writes a Downloadable Sounds level 1 bank (RIFF 'DLS '): instruments of non-overlapping
// key regions, each linked to a 16-bit mono wave in the wave pool, with its sample info
// (unity note, fine tune, attenuation, loop) and a volume envelope and pan.
#include <cstdint>
#include <string>
#include <vector>

namespace vantrel::song {

// Volume envelope and pan of one region in the format's units: times in time cents
// (1200 x log2 seconds), sustain in tenths of a percent, pan in tenths of a percent
// (-500 left .. 500 right).
struct DlsArticulation {
    int32_t attackTimeCents = -12000;
    int32_t decayTimeCents = -12000;
    int32_t sustainPermille = 1000;
    int32_t releaseTimeCents = -12000;
    int32_t panPermille = 0;
};

struct DlsRegion {
    uint16_t keyLow = 0, keyHigh = 127;
    uint16_t keyGroup = 0;  // 1..15 stops the other notes of its group (drum kits)
    uint16_t unityNote = 60;
    int16_t fineTuneCents = 0;
    int32_t attenuationCentibels = 0;  // >= 0
    bool hasLoop = false;
    uint32_t loopStart = 0, loopLength = 0;  // frames of the wave
    uint32_t wave = 0;                       // index in the wave pool
    DlsArticulation articulation;
};

struct DlsInstrument {
    std::string name;
    uint32_t program = 0;
    bool drums = false;
    std::vector<DlsRegion> regions;
};

struct DlsWave {
    std::string name;
    uint32_t sampleRate = 44100;
    uint16_t unityNote = 60;
    int16_t fineTuneCents = 0;
    std::vector<int16_t> samples;  // mono
};

struct DlsBank {
    std::string name;
    std::vector<DlsInstrument> instruments;  // written in this order
    std::vector<DlsWave> waves;
};

// The whole file. Waves are written after the instruments, with the pool table that
// points at them.
std::vector<uint8_t> dlsFileBytes(const DlsBank& bank);

}  // namespace vantrel::song

#pragma once
// Turns a General MIDI SoundFont into the DLS level 1 bank the sample player reads:
// instrument i is program i of bank 0 (0..127, a silent instrument where the SoundFont
// has none) and instrument 128 the drum kit (bank 128, preset 0).
#include <cstdint>
#include <vector>

#include "tools/song/Diagnostic.h"
#include "tools/song/DlsWriter.h"
#include "tools/song/SoundFontReader.h"

namespace vantrel::song {

constexpr uint32_t DrumKitInstrument = 128;
// A sounding key takes the zone that answers this velocity (a forte note) when the
// SoundFont layers several; the sample player has no velocity layers.
constexpr int ReferenceVelocity = 100;

struct ConversionStats {
    int programs = 0;      // bank-0 presets found (of 128)
    bool drumKit = false;  // bank 128 preset 0 found
    int regions = 0;
    int waves = 0;
    uint64_t waveBytes = 0;
    // Regions whose pitch needs a fine tune beyond what the wave's own rate carries: the
    // sample player plays the unity note only, so these sound off by up to the largest.
    int detunedRegions = 0;
    int largestDetuneCents = 0;
    int droppedLayers = 0;  // zones heard nowhere because another zone took their keys
    uint64_t work = 0;      // units of work spent (see conversionWorkLimit)
};

// The loader's capacity: more waves than this are not read.
constexpr int MaxBankWaves = 512;

// The conversion's work is bounded by the SoundFont's size: every preset-zone x
// instrument-zone pair it looks at and every key it places a zone on costs one unit, and
// a SoundFont that needs more than this many units is refused. Real banks pair each
// preset zone with a few dozen instrument zones; a crafted one can pair every zone with
// every other, which no bank needs.
constexpr uint64_t ConversionWorkFloor = uint64_t{1} << 22;  // units any SoundFont may use
constexpr uint64_t ConversionWorkPerZone = 256;              // more units per zone in the file
uint64_t conversionWorkLimit(const SoundFont& font);

// False with an error in `findings` when the SoundFont holds no General MIDI presets or
// the bank would not fit the loader; warnings are added either way.
bool convertGeneralMidi(const SoundFont& font, DlsBank& bank, ConversionStats& stats,
                        std::vector<Diagnostic>& findings);

}  // namespace vantrel::song

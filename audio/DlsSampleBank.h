#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "audio/SampleBank.h"

namespace vantrel {

// The bytes of one chunk inside the bank's file buffer; data is null when the chunk
// was not seen. Every ref lies wholly inside the buffer.
struct ChunkRef {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    bool present() const { return data != nullptr; }
};

// One 'wave' list: its format, optional sample info and the PCM converted to floats.
struct BankWave {
    ChunkRef format;      // 'fmt '
    ChunkRef sampleInfo;  // 'wsmp', optional
    ChunkRef pcm;         // 'data'
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t bitsPerSample = 0;
    // Converted sample values (not frames); samples holds sampleCount + 2 entries, the
    // last two guard the interpolation that reads one frame past the end. Zero when the
    // wave is unusable (not 16-bit mono or stereo PCM).
    uint32_t sampleCount = 0;
    std::vector<float> samples;

    bool usable() const { return sampleCount > 0; }
    uint32_t frameCount() const { return channels == 1 ? sampleCount : sampleCount / 2; }
};

// One 'rgn ' list of an instrument.
struct BankRegion {
    ChunkRef header;      // 'rgnh'
    ChunkRef sampleInfo;  // 'wsmp', optional
    ChunkRef waveLink;    // 'wlnk'
    int wave = -1;        // index of the linked wave, -1 when missing
    // Keys 0..127 this region covers; keyLow > keyHigh when it covers none.
    int keyLow = 1;
    int keyHigh = 0;
    int unityNote = 60;
    bool hasLoop = false;
    uint32_t loopStart = 0;  // frames; a kept loop always lies inside the wave
    uint32_t loopLength = 0;
};

struct BankInstrument {
    std::vector<BankRegion> regions;  // file order, at most MaxRegions
    int16_t keyTable[128];            // region per key, -1 = no sound

    BankInstrument() {
        for (int16_t& k : keyTable) k = -1;
    }
};

// The General MIDI bank (DLS level 1) read from one file. The file stays in memory; the
// chunk refs point into it. Any input is read safely: a malformed file leaves the bank
// empty or partial and says why.
class DlsSampleBank final : public SampleBank {
public:
    // Fixed capacity of the bank; a file with more is loaded up to these counts.
    static constexpr int MaxInstruments = 255;
    static constexpr int MaxRegions = 255;
    static constexpr int MaxWaves = 512;

    DlsSampleBank() = default;
    DlsSampleBank(const DlsSampleBank&) = delete;
    DlsSampleBank& operator=(const DlsSampleBank&) = delete;

    // What a load makes of the waves: floats to play, or only their index (enough to check
    // a bank, at no memory beyond the file itself).
    enum class Waves { Convert, IndexOnly };

    // Reads and indexes the whole file. False when the file cannot be used; the bank is
    // then empty and rejection() says why.
    bool loadSampleBank(const char* path, Waves waves = Waves::Convert);
    // The same on a file already in memory.
    bool loadSampleBankFromMemory(std::vector<uint8_t> file, Waves waves = Waves::Convert);

    int instrumentCount() const override { return instrumentCount_; }
    bool region(int instrument, int key, SampleRegion& out) const override;

    // Inspection (dls-info, tests).
    int instrumentListsSeen() const { return static_cast<int>(instruments_.size()); }
    int waveCount() const { return static_cast<int>(waves_.size()); }
    const BankInstrument* instrument(int index) const;
    const BankWave* wave(int index) const;
    // Why the last load was rejected; "" after a successful load.
    const char* rejection() const { return rejection_; }
    // What was skipped while reading an accepted file (truncation, capacity); one line
    // per finding, in file order, empty for a clean file.
    const std::vector<std::string>& findings() const { return findings_; }

private:
    struct WalkPosition;

    void clear();
    void walkChunks();
    void openInstrumentList(WalkPosition& at);
    void openRegionList(WalkPosition& at);
    void openWaveList(WalkPosition& at);
    void takeChunk(const uint8_t* id, const ChunkRef& chunk, const WalkPosition& at);
    void indexRegions();
    void convertWaves();
    void note(std::string finding);

    std::vector<uint8_t> file_;
    int instrumentCount_ = 0;  // the 'colh' value, at most MaxInstruments
    std::vector<BankInstrument> instruments_;
    std::vector<BankWave> waves_;
    const char* rejection_ = "";
    std::vector<std::string> findings_;
};

}  // namespace vantrel

#include "audio/DlsSampleBank.h"

#include <cstdio>
#include <cstring>

namespace vantrel {

namespace {

uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t readU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool isId(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

std::string idText(const uint8_t* p) {
    std::string s;
    for (int i = 0; i < 4; ++i) s += (p[i] >= 32 && p[i] < 127) ? static_cast<char>(p[i]) : '?';
    return s;
}

// A file larger than this cannot be a sound bank; offsets stay in 32 bits.
constexpr uint64_t MaxFileSize = 0x7FFFFFFFu;
// Findings kept per load; a hostile file could otherwise produce millions.
constexpr size_t MaxFindings = 32;

// Sample-info fields: unity note at 4, loop count at 16, first loop record at 20 with
// its start at 8 and length at 12 (16 bytes).
constexpr uint32_t WsmpUnityEnd = 6;
constexpr uint32_t WsmpLoopCountEnd = 20;
constexpr uint32_t WsmpFirstLoopEnd = 36;

struct Loop {
    bool present = false;
    uint32_t start = 0;
    uint32_t length = 0;
};

Loop firstLoop(const ChunkRef& wsmp) {
    Loop loop;
    if (!wsmp.present() || wsmp.size < WsmpFirstLoopEnd) return loop;
    if (readU32(wsmp.data + 16) == 0) return loop;
    loop.present = true;
    loop.start = readU32(wsmp.data + 28);
    loop.length = readU32(wsmp.data + 32);
    return loop;
}

bool hasLoopCount(const ChunkRef& wsmp) {
    return wsmp.present() && wsmp.size >= WsmpLoopCountEnd && readU32(wsmp.data + 16) != 0;
}

}  // namespace

const BankInstrument* DlsSampleBank::instrument(int index) const {
    if (index < 0 || index >= static_cast<int>(instruments_.size())) return nullptr;
    return &instruments_[index];
}

const BankWave* DlsSampleBank::wave(int index) const {
    if (index < 0 || index >= static_cast<int>(waves_.size())) return nullptr;
    return &waves_[index];
}

void DlsSampleBank::clear() {
    file_.clear();
    instrumentCount_ = 0;
    instruments_.clear();
    waves_.clear();
    rejection_ = "";
    findings_.clear();
}

void DlsSampleBank::note(std::string finding) {
    if (findings_.size() < MaxFindings) {
        findings_.push_back(std::move(finding));
    } else if (findings_.size() == MaxFindings) {
        findings_.push_back("further findings not listed");
    }
}

bool DlsSampleBank::loadSampleBank(const char* path) {
    clear();
    std::FILE* f = std::fopen(path, "rb");
    if (!f) {
        rejection_ = "cannot open the file";
        return false;
    }
    std::vector<uint8_t> bytes;
    const long size = std::fseek(f, 0, SEEK_END) == 0 ? std::ftell(f) : -1;
    bool readable = size >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
    bool tooLarge = false;
    if (readable && static_cast<uint64_t>(size) > MaxFileSize) {
        // A folder reports a huge size too; only a file that reads is too large.
        uint8_t probe = 0;
        readable = std::fread(&probe, 1, 1, f) == 1;
        tooLarge = readable;
    } else if (readable) {
        bytes.resize(static_cast<size_t>(size));
        readable = bytes.empty() || std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    }
    std::fclose(f);
    if (!readable || tooLarge) {
        rejection_ = tooLarge ? "file too large for a sound bank" : "cannot read the file";
        return false;
    }
    return loadSampleBankFromMemory(std::move(bytes));
}

bool DlsSampleBank::loadSampleBankFromMemory(std::vector<uint8_t> file) {
    clear();
    if (file.size() > MaxFileSize) {
        rejection_ = "file too large for a sound bank";
        return false;
    }
    if (file.size() < 12 || !isId(file.data(), "RIFF")) {
        rejection_ = "not a RIFF file";
        return false;
    }
    if (static_cast<uint64_t>(readU32(file.data() + 4)) > file.size() - 8) {
        rejection_ = "RIFF size runs past the end of the file";
        return false;
    }
    if (!isId(file.data() + 8, "DLS ")) {
        rejection_ = "RIFF form is not 'DLS '";
        return false;
    }
    file_ = std::move(file);
    walkChunks();
    indexRegions();
    convertWaves();
    return true;
}

// Lists are entered, not skipped, so chunks at any depth are met in file order; each
// chunk belongs to the innermost instrument, region or wave list opened before it.
void DlsSampleBank::walkChunks() {
    const uint8_t* base = file_.data();
    const uint64_t size = file_.size();
    int currentInstrument = -1;
    // The current region is kept as (instrument, region): a new 'ins ' list does not end
    // it, so it may still belong to the previous instrument.
    int regionInstrument = -1;
    int currentRegion = -1;
    int currentWave = -1;
    bool instrumentsFull = false, regionsFull = false, wavesFull = false;

    uint64_t pos = 12;
    while (pos < size) {
        if (size - pos < 8) {
            note("truncated chunk header at offset " + std::to_string(pos));
            break;
        }
        const uint8_t* header = base + pos;
        const uint32_t chunkSize = readU32(header + 4);
        if (isId(header, "LIST")) {
            if (size - pos < 12) {
                note("truncated list header at offset " + std::to_string(pos));
                break;
            }
            const uint8_t* type = header + 8;
            if (isId(type, "ins ")) {
                if (instruments_.size() < static_cast<size_t>(MaxInstruments)) {
                    instruments_.emplace_back();
                    currentInstrument = static_cast<int>(instruments_.size()) - 1;
                } else {
                    currentInstrument = -1;
                    if (!instrumentsFull) note("more than 255 instruments; the rest are ignored");
                    instrumentsFull = true;
                }
            } else if (isId(type, "rgn ")) {
                if (currentInstrument >= 0) {
                    std::vector<BankRegion>& regions = instruments_[currentInstrument].regions;
                    if (regions.size() < static_cast<size_t>(MaxRegions)) {
                        regions.emplace_back();
                        regionInstrument = currentInstrument;
                        currentRegion = static_cast<int>(regions.size()) - 1;
                    } else {
                        regionInstrument = -1;
                        currentRegion = -1;
                        if (!regionsFull) note("an instrument has more than 255 regions; the rest are ignored");
                        regionsFull = true;
                    }
                }
            } else if (isId(type, "wave")) {
                if (waves_.size() < static_cast<size_t>(MaxWaves)) {
                    waves_.emplace_back();
                    currentWave = static_cast<int>(waves_.size()) - 1;
                } else {
                    currentWave = -1;
                    if (!wavesFull) note("more than 512 waves; the rest are ignored");
                    wavesFull = true;
                }
                currentInstrument = -1;
                regionInstrument = -1;
                currentRegion = -1;
            }
            pos += 12;
            continue;
        }

        const uint64_t dataPos = pos + 8;
        if (chunkSize > size - dataPos) {
            note("chunk '" + idText(header) + "' at offset " + std::to_string(pos) +
                 " runs past the end of the file");
            break;
        }
        const ChunkRef chunk{base + dataPos, chunkSize};
        BankRegion* region = (regionInstrument >= 0 && currentRegion >= 0)
                                 ? &instruments_[regionInstrument].regions[currentRegion]
                                 : nullptr;
        BankWave* wave = currentWave >= 0 ? &waves_[currentWave] : nullptr;
        if (isId(header, "colh")) {
            if (chunkSize >= 4) {
                const uint32_t count = readU32(chunk.data);
                if (count > static_cast<uint32_t>(MaxInstruments)) {
                    note("'colh' names " + std::to_string(count) + " instruments; at most 255 are used");
                }
                instrumentCount_ = static_cast<int>(count > static_cast<uint32_t>(MaxInstruments) ? MaxInstruments : count);
            }
        } else if (isId(header, "rgnh")) {
            if (region) region->header = chunk;
        } else if (isId(header, "wsmp")) {
            if (region) {
                region->sampleInfo = chunk;
            } else if (wave) {
                wave->sampleInfo = chunk;
            }
        } else if (isId(header, "wlnk")) {
            if (region) region->waveLink = chunk;
        } else if (isId(header, "fmt ")) {
            if (wave) wave->format = chunk;
        } else if (isId(header, "data")) {
            if (wave) wave->pcm = chunk;
        }
        pos = dataPos + chunkSize + (chunkSize & 1u);  // odd chunks carry one pad byte
    }
}

void DlsSampleBank::convertWaves() {
    for (BankWave& wave : waves_) {
        if (wave.format.present() && wave.format.size >= 16) {
            wave.channels = readU16(wave.format.data + 2);
            wave.sampleRate = readU32(wave.format.data + 4);
            wave.bitsPerSample = readU16(wave.format.data + 14);
        }
        // Only 16-bit mono or stereo PCM is played; anything else stays silent rather
        // than being read past its own chunk.
        if (!wave.pcm.present() || wave.bitsPerSample != 16 || (wave.channels != 1 && wave.channels != 2)) {
            continue;
        }
        const uint32_t n = wave.pcm.size / 2;
        wave.samples.assign(static_cast<size_t>(n) + 2, 0.0f);
        for (uint32_t j = 0; j < n; ++j) {
            const int16_t v = static_cast<int16_t>(readU16(wave.pcm.data + 2 * static_cast<size_t>(j)));
            wave.samples[j] = static_cast<float>(v) / 32768.0f;
        }
        wave.sampleCount = n;
        // Guard entries for interpolation one frame past the end: entry n repeats n - 2,
        // entry n - 1 repeats n - 2 (mono) or n - 3 (stereo, the last right value).
        if (n >= 2) {
            wave.samples[n] = wave.samples[n - 2];
            if (wave.channels == 1) {
                wave.samples[n - 1] = wave.samples[n - 2];
            } else if (n >= 3) {
                wave.samples[n - 1] = wave.samples[n - 3];
            }
        }
    }
}

void DlsSampleBank::indexRegions() {
    int missingWaves = 0, droppedLoops = 0;
    // Waves are converted after indexing, but their frame counts are known from the
    // chunk sizes already; loops are checked against them here.
    auto frameCountOf = [](const BankWave& w) -> uint64_t {
        if (!w.format.present() || w.format.size < 16 || !w.pcm.present()) return 0;
        const uint16_t channels = readU16(w.format.data + 2);
        const uint16_t bits = readU16(w.format.data + 14);
        if (bits != 16 || (channels != 1 && channels != 2)) return 0;
        const uint64_t values = w.pcm.size / 2;
        return channels == 1 ? values : values / 2;
    };

    for (int i = 0; i < static_cast<int>(instruments_.size()); ++i) {
        BankInstrument& instrument = instruments_[i];
        for (int r = 0; r < static_cast<int>(instrument.regions.size()); ++r) {
            BankRegion& region = instrument.regions[r];
            if (region.header.present() && region.header.size >= 4) {
                const int low = readU16(region.header.data);
                const int high = readU16(region.header.data + 2);
                region.keyLow = low;
                region.keyHigh = high > 127 ? 127 : high;
            }
            if (region.waveLink.present() && region.waveLink.size >= 12) {
                const uint32_t index = readU32(region.waveLink.data + 8);
                if (index < waves_.size()) {
                    region.wave = static_cast<int>(index);
                } else {
                    ++missingWaves;
                }
            }
            const BankWave* wave = region.wave >= 0 ? &waves_[region.wave] : nullptr;

            if (region.sampleInfo.present() && region.sampleInfo.size >= WsmpUnityEnd) {
                region.unityNote = readU16(region.sampleInfo.data + 4);
            } else if (wave && wave->sampleInfo.present() && wave->sampleInfo.size >= WsmpUnityEnd) {
                region.unityNote = readU16(wave->sampleInfo.data + 4);
            }

            Loop loop;
            if (hasLoopCount(region.sampleInfo)) {
                loop = firstLoop(region.sampleInfo);
            } else if (wave && hasLoopCount(wave->sampleInfo)) {
                loop = firstLoop(wave->sampleInfo);
            }
            if (loop.present) {
                // The sample player wraps at loop start + length and reads the frame
                // after it; a loop that is empty or leaves the wave is dropped.
                const uint64_t frames = wave ? frameCountOf(*wave) : 0;
                const uint64_t end = static_cast<uint64_t>(loop.start) + loop.length;
                if (loop.length > 0 && end <= frames) {
                    region.hasLoop = true;
                    region.loopStart = loop.start;
                    region.loopLength = loop.length;
                } else {
                    ++droppedLoops;
                }
            }
        }
        // Only the instruments 'colh' announces get a key table; a later region wins.
        if (i >= instrumentCount_) continue;
        for (int r = 0; r < static_cast<int>(instrument.regions.size()); ++r) {
            const BankRegion& region = instrument.regions[r];
            for (int key = region.keyLow; key <= region.keyHigh; ++key) {
                instrument.keyTable[key] = static_cast<int16_t>(r);
            }
        }
    }
    if (missingWaves > 0) note(std::to_string(missingWaves) + " region(s) link to a wave that does not exist");
    if (droppedLoops > 0) note(std::to_string(droppedLoops) + " loop(s) outside their wave were dropped");
}

bool DlsSampleBank::region(int instrumentIndex, int key, SampleRegion& out) const {
    if (instrumentIndex < 0 || instrumentIndex >= instrumentCount_ || key < 0 || key > 127) return false;
    if (instrumentIndex >= static_cast<int>(instruments_.size())) return false;
    const BankInstrument& instrument = instruments_[instrumentIndex];
    const int r = instrument.keyTable[key];
    if (r < 0) return false;
    const BankRegion& region = instrument.regions[r];
    if (region.wave < 0) return false;
    const BankWave& wave = waves_[region.wave];
    if (!wave.usable()) return false;
    out.samples = wave.samples.data();
    out.sampleCount = wave.sampleCount;
    out.channels = wave.channels;
    out.sampleRate = wave.sampleRate;
    out.unityNote = region.unityNote;
    out.hasLoop = region.hasLoop;
    out.loopStart = region.loopStart;
    out.loopLength = region.loopLength;
    return true;
}

}  // namespace vantrel

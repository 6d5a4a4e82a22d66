/*
 * Loads a DLS sound bank from a file or a byte vector into instruments, regions and waves whose
 * chunk references point into the kept file bytes. A load clears everything, checks the RIFF
 * header, and walks every chunk in file order, attaching each to the innermost open instrument,
 * region or wave list. It then indexes the regions (keys, wave links, unity note, loops) and, if
 * asked, converts 16-bit PCM to floats. Problems that do not stop the load become findings, up to
 * a cap; only header failures reject the file and set a rejection text. region() answers key
 * lookups from the tables built here.
 */
#include "audio/DlsSampleBank.h"

#include <cstdio>
#include <cstring>

namespace vantrel {

namespace {

// Little-endian reads byte by byte, so chunk data at odd offsets needs no alignment.
uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t readU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool isId(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

std::string idText(const uint8_t* p) {
    std::string s;
    // Bytes that are not printable become '?', so findings stay readable text.
    for (int i = 0; i < 4; ++i) s += (p[i] >= 32 && p[i] < 127) ? static_cast<char>(p[i]) : '?';
    return s;
}

// A file larger than this cannot be a sound bank; offsets stay in 32 bits.
constexpr uint64_t MaxFileSize = 0x7FFFFFFFu;
// Findings kept per load; a hostile file could otherwise produce millions.
constexpr size_t MaxFindings = 32;

// Where the fields lie inside the chunks that are read (byte offsets, little-endian).
namespace sampleinfo {  // 'wsmp'
constexpr uint32_t UnityNote = 4;   // u16
constexpr uint32_t LoopCount = 16;  // u32
constexpr uint32_t FirstLoop = 20;  // the first loop record, 16 bytes:
constexpr uint32_t LoopStart = FirstLoop + 8;    // u32, frames
constexpr uint32_t LoopLength = FirstLoop + 12;  // u32, frames
constexpr uint32_t LoopRecordBytes = 16;
}  // namespace sampleinfo
namespace waveformat {  // 'fmt '
constexpr uint32_t Channels = 2;        // u16
constexpr uint32_t SampleRate = 4;      // u32
constexpr uint32_t BitsPerSample = 14;  // u16
constexpr uint32_t Bytes = 16;
}  // namespace waveformat
namespace regionheader {  // 'rgnh'
constexpr uint32_t KeyLow = 0;   // u16
constexpr uint32_t KeyHigh = 2;  // u16
}  // namespace regionheader
namespace wavelink {  // 'wlnk'
constexpr uint32_t TableIndex = 8;  // u32: the wave's number
}  // namespace wavelink

// A chunk that holds the field of `size` bytes at `offset`.
bool holds(const ChunkRef& chunk, uint32_t offset, uint32_t size) {
    // Fails for an absent chunk and for a field that runs past the chunk's size, so every
    // fixed-offset read below stays inside its chunk.
    return chunk.present() && chunk.size >= offset + size;
}

struct Loop {
    bool present = false;
    uint32_t start = 0;
    uint32_t length = 0;
};

bool hasLoopCount(const ChunkRef& wsmp) {
    // A zero loop count means no loop, even when a loop record follows.
    return holds(wsmp, sampleinfo::LoopCount, 4) && readU32(wsmp.data + sampleinfo::LoopCount) != 0;
}

Loop firstLoop(const ChunkRef& wsmp) {
    Loop loop;
    // The record needs bytes 20 to 35; a chunk with a loop count but too short for the record
    // yields no loop.
    if (!hasLoopCount(wsmp) || !holds(wsmp, sampleinfo::FirstLoop, sampleinfo::LoopRecordBytes)) return loop;
    loop.present = true;
    loop.start = readU32(wsmp.data + sampleinfo::LoopStart);
    loop.length = readU32(wsmp.data + sampleinfo::LoopLength);
    return loop;
}

struct WaveFormat {
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t bitsPerSample = 0;
};

WaveFormat formatOf(const BankWave& wave) {
    WaveFormat f;
    // A format chunk shorter than 16 bytes leaves every field zero, which playable() rejects.
    if (holds(wave.format, 0, waveformat::Bytes)) {
        f.channels = readU16(wave.format.data + waveformat::Channels);
        f.sampleRate = readU32(wave.format.data + waveformat::SampleRate);
        f.bitsPerSample = readU16(wave.format.data + waveformat::BitsPerSample);
    }
    return f;
}

// Only 16-bit mono or stereo PCM is played; anything else stays silent rather than being
// read past its own chunk.
bool playable(const BankWave& wave, const WaveFormat& f) {
    return wave.pcm.present() && f.bitsPerSample == 16 && (f.channels == 1 || f.channels == 2);
}

}  // namespace

const BankInstrument* DlsSampleBank::instrument(int index) const {
    // Any index out of range, negatives included, gives null.
    if (index < 0 || index >= static_cast<int>(instruments_.size())) return nullptr;
    return &instruments_[index];
}

const BankWave* DlsSampleBank::wave(int index) const {
    if (index < 0 || index >= static_cast<int>(waves_.size())) return nullptr;
    return &waves_[index];
}

void DlsSampleBank::clear() {
    // Every ChunkRef points into file_, so all of them are dropped together with it.
    file_.clear();
    instrumentCount_ = 0;
    instruments_.clear();
    waves_.clear();
    rejection_ = "";
    findings_.clear();
}

void DlsSampleBank::note(std::string finding) {
    // Keeps at most MaxFindings entries plus one closing marker: the call after the cap adds the
    // marker, and later calls add nothing.
    if (findings_.size() < MaxFindings) {
        findings_.push_back(std::move(finding));
    } else if (findings_.size() == MaxFindings) {
        findings_.push_back("further findings not listed");
    }
}

bool DlsSampleBank::loadSampleBank(const char* path, Waves waves) {
    clear();
    std::FILE* f = std::fopen(path, "rb");
    if (!f) {
        rejection_ = "cannot open the file";
        return false;
    }
    std::vector<uint8_t> bytes;
    // A failed seek or ftell leaves size at -1, which is reported as unreadable.
    const long size = std::fseek(f, 0, SEEK_END) == 0 ? std::ftell(f) : -1;
    bool readable = size >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
    bool tooLarge = false;
    if (readable && static_cast<uint64_t>(size) > MaxFileSize) {
        // A folder reports a huge size too; only a file that reads is too large.
        uint8_t probe = 0;
        // If even one byte cannot be read, the file counts as unreadable rather than too large.
        readable = std::fread(&probe, 1, 1, f) == 1;
        tooLarge = readable;
    } else if (readable) {
        bytes.resize(static_cast<size_t>(size));
        // An empty file needs no read; it passes on and is rejected below as not RIFF.
        readable = bytes.empty() || std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    }
    std::fclose(f);
    if (!readable || tooLarge) {
        rejection_ = tooLarge ? "file too large for a sound bank" : "cannot read the file";
        return false;
    }
    return loadSampleBankFromMemory(std::move(bytes), waves);
}

bool DlsSampleBank::loadSampleBankFromMemory(std::vector<uint8_t> file, Waves waves) {
    clear();
    if (file.size() > MaxFileSize) {
        rejection_ = "file too large for a sound bank";
        return false;
    }
    // Twelve bytes cover 'RIFF', the size and the form type, so the reads below stay inside the
    // vector.
    if (file.size() < 12 || !isId(file.data(), "RIFF")) {
        rejection_ = "not a RIFF file";
        return false;
    }
    // At least 12 bytes are present, so size - 8 cannot underflow. A declared size smaller than
    // the file is accepted, and the walk still runs to the end of the bytes.
    if (static_cast<uint64_t>(readU32(file.data() + 4)) > file.size() - 8) {
        rejection_ = "RIFF size runs past the end of the file";
        return false;
    }
    if (!isId(file.data() + 8, "DLS ")) {
        rejection_ = "RIFF form is not 'DLS '";
        return false;
    }
    // The bytes move into file_ before the walk, so every ChunkRef points into storage that lasts
    // until the next clear.
    file_ = std::move(file);
    walkChunks();
    indexRegions();
    // Without Convert, waves keep only their chunk references; samples, sampleCount and the format
    // fields are not filled.
    if (waves == Waves::Convert) convertWaves();
    return true;
}

// Where the walk is: the innermost instrument, region and wave list opened before the
// chunk at hand.
struct DlsSampleBank::WalkPosition {
    int instrument = -1;
    // The current region is kept as (instrument, region): a new 'ins ' list does not end
    // it, so it may still belong to the previous instrument.
    int regionInstrument = -1;
    int region = -1;
    int wave = -1;
    // Each flag makes its overflow finding appear once per walk.
    bool instrumentsFull = false, regionsFull = false, wavesFull = false;
};

void DlsSampleBank::openInstrumentList(WalkPosition& at) {
    if (instruments_.size() < static_cast<size_t>(MaxInstruments)) {
        instruments_.emplace_back();
        at.instrument = static_cast<int>(instruments_.size()) - 1;
        return;
    }
    // Past MaxInstruments the instrument index becomes -1, so no region list opens under the
    // ignored instrument.
    at.instrument = -1;
    if (!at.instrumentsFull) note("more than " + std::to_string(MaxInstruments) + " instruments; the rest are ignored");
    at.instrumentsFull = true;
}

void DlsSampleBank::openRegionList(WalkPosition& at) {
    // Without a current instrument the position is left as it was.
    if (at.instrument < 0) return;
    std::vector<BankRegion>& regions = instruments_[at.instrument].regions;
    if (regions.size() < static_cast<size_t>(MaxRegions)) {
        regions.emplace_back();
        // The region remembers its own instrument, because a following 'ins ' list changes
        // at.instrument but not the region.
        at.regionInstrument = at.instrument;
        at.region = static_cast<int>(regions.size()) - 1;
        return;
    }
    at.regionInstrument = -1;
    at.region = -1;
    if (!at.regionsFull) {
        note("an instrument has more than " + std::to_string(MaxRegions) + " regions; the rest are ignored");
    }
    at.regionsFull = true;
}

void DlsSampleBank::openWaveList(WalkPosition& at) {
    if (waves_.size() < static_cast<size_t>(MaxWaves)) {
        waves_.emplace_back();
        at.wave = static_cast<int>(waves_.size()) - 1;
    } else {
        at.wave = -1;
        if (!at.wavesFull) note("more than " + std::to_string(MaxWaves) + " waves; the rest are ignored");
        at.wavesFull = true;
    }
    // A wave list ends any open instrument and region, so a 'wsmp' inside the wave goes to the
    // wave and not to the last region.
    at.instrument = -1;
    at.regionInstrument = -1;
    at.region = -1;
}

void DlsSampleBank::takeChunk(const uint8_t* id, const ChunkRef& chunk, const WalkPosition& at) {
    BankRegion* region = (at.regionInstrument >= 0 && at.region >= 0)
                             ? &instruments_[at.regionInstrument].regions[at.region]
                             : nullptr;
    BankWave* wave = at.wave >= 0 ? &waves_[at.wave] : nullptr;
    if (isId(id, "colh")) {
        if (chunk.size >= 4) {
            const uint32_t count = readU32(chunk.data);
            if (count > static_cast<uint32_t>(MaxInstruments)) {
                note("'colh' names " + std::to_string(count) + " instruments; at most " +
                     std::to_string(MaxInstruments) + " are used");
            }
            // The announced count, clamped to MaxInstruments, decides which instruments get key
            // tables and which ones region() serves; a 'colh' shorter than 4 bytes leaves it 0.
            instrumentCount_ = static_cast<int>(count > static_cast<uint32_t>(MaxInstruments) ? MaxInstruments : count);
        }
    } else if (isId(id, "rgnh")) {
        if (region) region->header = chunk;
    } else if (isId(id, "wsmp")) {
        // When both a region and a wave are open, the region's claim comes first.
        if (region) {
            region->sampleInfo = chunk;
        } else if (wave) {
            wave->sampleInfo = chunk;
        }
    } else if (isId(id, "wlnk")) {
        if (region) region->waveLink = chunk;
    } else if (isId(id, "fmt ")) {
        if (wave) wave->format = chunk;
    } else if (isId(id, "data")) {
        if (wave) wave->pcm = chunk;
    }
}

// Lists are entered, not skipped, so chunks at any depth are met in file order; each
// chunk belongs to the innermost instrument, region or wave list opened before it.
void DlsSampleBank::walkChunks() {
    const uint8_t* base = file_.data();
    const uint64_t size = file_.size();
    WalkPosition at;
    // Offset 12 skips the RIFF header and form type checked by the loader.
    uint64_t pos = 12;
    while (pos < size) {
        if (size - pos < 8) {
            note("truncated chunk header at offset " + std::to_string(pos));
            break;
        }
        const uint8_t* header = base + pos;
        const uint32_t chunkSize = readU32(header + 4);
        // A LIST's own size is not used: only its 12-byte header is skipped, and its contents are
        // walked as the chunks that follow.
        if (isId(header, "LIST")) {
            if (size - pos < 12) {
                note("truncated list header at offset " + std::to_string(pos));
                break;
            }
            const uint8_t* type = header + 8;
            if (isId(type, "ins ")) {
                openInstrumentList(at);
            } else if (isId(type, "rgn ")) {
                openRegionList(at);
            } else if (isId(type, "wave")) {
                openWaveList(at);
            }
            pos += 12;
            continue;
        }
        const uint64_t dataPos = pos + 8;
        // Comparing with the bytes left after the header means a huge size cannot overflow the
        // position.
        if (chunkSize > size - dataPos) {
            note("chunk '" + idText(header) + "' at offset " + std::to_string(pos) + " runs past the end of the file");
            break;
        }
        takeChunk(header, ChunkRef{base + dataPos, chunkSize}, at);
        // Example: a 5-byte chunk at offset 100 is followed by the next one at 100 + 8 + 5 + 1 =
        // 114; a pad that reaches past the end just ends the loop.
        pos = dataPos + chunkSize + (chunkSize & 1u);  // odd chunks carry one pad byte
    }
}

void DlsSampleBank::convertWaves() {
    for (BankWave& wave : waves_) {
        const WaveFormat format = formatOf(wave);
        wave.channels = format.channels;
        wave.sampleRate = format.sampleRate;
        wave.bitsPerSample = format.bitsPerSample;
        if (!playable(wave, format)) continue;
        // n counts 16-bit values, not frames: a stereo wave has n / 2 frames, and a trailing odd
        // byte is ignored.
        const uint32_t n = wave.pcm.size / 2;
        // Two extra zeroed entries past the values hold the guard entries.
        wave.samples.assign(static_cast<size_t>(n) + 2, 0.0f);
        for (uint32_t j = 0; j < n; ++j) {
            const int16_t v = static_cast<int16_t>(readU16(wave.pcm.data + 2 * static_cast<size_t>(j)));
            // Dividing by 32768 maps -32768..32767 onto -1.0 up to just under 1.0.
            wave.samples[j] = static_cast<float>(v) / 32768.0f;
        }
        // Only playable waves get sampleCount and samples; the rest keep them empty.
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
        const WaveFormat format = formatOf(w);
        // Waves that cannot be played count 0 frames, so any loop pointing into them is dropped.
        if (!playable(w, format)) return 0;
        const uint64_t values = w.pcm.size / 2;
        return format.channels == 1 ? values : values / 2;
    };

    for (int i = 0; i < static_cast<int>(instruments_.size()); ++i) {
        BankInstrument& instrument = instruments_[i];
        for (int r = 0; r < static_cast<int>(instrument.regions.size()); ++r) {
            BankRegion& region = instrument.regions[r];
            // Keys come from 'rgnh' only when it holds both fields; keyHigh is clamped to 127, the
            // highest key region() accepts.
            if (holds(region.header, regionheader::KeyHigh, 2)) {
                const int low = readU16(region.header.data + regionheader::KeyLow);
                const int high = readU16(region.header.data + regionheader::KeyHigh);
                region.keyLow = low;
                region.keyHigh = high > 127 ? 127 : high;
            }
            if (holds(region.waveLink, wavelink::TableIndex, 4)) {
                const uint32_t index = readU32(region.waveLink.data + wavelink::TableIndex);
                // An index past the last wave counts as missing and leaves region.wave unchanged.
                if (index < waves_.size()) {
                    region.wave = static_cast<int>(index);
                } else {
                    ++missingWaves;
                }
            }
            const BankWave* wave = region.wave >= 0 ? &waves_[region.wave] : nullptr;

            // The region's own 'wsmp' supplies the unity note first; the wave's is the fallback.
            if (holds(region.sampleInfo, sampleinfo::UnityNote, 2)) {
                region.unityNote = readU16(region.sampleInfo.data + sampleinfo::UnityNote);
            } else if (wave && holds(wave->sampleInfo, sampleinfo::UnityNote, 2)) {
                region.unityNote = readU16(wave->sampleInfo.data + sampleinfo::UnityNote);
            }

            Loop loop;
            // Loops follow the same order, but a region 'wsmp' with a nonzero count decides alone,
            // even when its loop record is too short.
            if (hasLoopCount(region.sampleInfo)) {
                loop = firstLoop(region.sampleInfo);
            } else if (wave && hasLoopCount(wave->sampleInfo)) {
                loop = firstLoop(wave->sampleInfo);
            }
            if (loop.present) {
                // The sample player wraps at loop start + length and reads the frame
                // after it; a loop that is empty or leaves the wave is dropped.
                const uint64_t frames = wave ? frameCountOf(*wave) : 0;
                // Summed in 64 bits, so a start near 2^32 cannot wrap. Example: a 1000-frame wave
                // keeps start 900 with length 100 (end 1000) but drops length 101.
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
            // Example: region 0 on keys 0..60 and region 1 on keys 48..72 leave keys 48..60 mapped
            // to region 1; a keyLow above keyHigh writes nothing.
            for (int key = region.keyLow; key <= region.keyHigh; ++key) {
                instrument.keyTable[key] = static_cast<int16_t>(r);
            }
        }
    }
    // Problems are counted over all regions, so each kind adds at most one finding per load.
    if (missingWaves > 0) note(std::to_string(missingWaves) + " region(s) link to a wave that does not exist");
    if (droppedLoops > 0) note(std::to_string(droppedLoops) + " loop(s) outside their wave were dropped");
}

bool DlsSampleBank::region(int instrumentIndex, int key, SampleRegion& out) const {
    if (instrumentIndex < 0 || instrumentIndex >= instrumentCount_ || key < 0 || key > 127) return false;
    // Covers a 'colh' that announced more instruments than the walk found.
    if (instrumentIndex >= static_cast<int>(instruments_.size())) return false;
    const BankInstrument& instrument = instruments_[instrumentIndex];
    const int r = instrument.keyTable[key];
    if (r < 0) return false;
    const BankRegion& region = instrument.regions[r];
    if (region.wave < 0) return false;
    const BankWave& wave = waves_[region.wave];
    if (!wave.usable()) return false;
    // The pointer points into the bank's own wave storage and stays valid until the next load or
    // clear.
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

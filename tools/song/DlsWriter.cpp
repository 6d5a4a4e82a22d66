#include "tools/song/DlsWriter.h"

#include <cstring>

namespace vantrel::song {

namespace {

using Bytes = std::vector<uint8_t>;

void putU16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void putU32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void putId(Bytes& b, const char* id) { b.insert(b.end(), id, id + 4); }

// Appends a chunk whose payload `fill` writes; patches the size and pads odd payloads.
template <typename Fill>
void chunk(Bytes& b, const char* id, Fill fill) {
    putId(b, id);
    const size_t sizeAt = b.size();
    putU32(b, 0);
    fill(b);
    const uint32_t size = static_cast<uint32_t>(b.size() - sizeAt - 4);
    for (int i = 0; i < 4; ++i) b[sizeAt + i] = static_cast<uint8_t>(size >> (8 * i));
    if (size & 1) b.push_back(0);
}

template <typename Fill>
void list(Bytes& b, const char* type, Fill fill) {
    chunk(b, "LIST", [&](Bytes& p) {
        putId(p, type);
        fill(p);
    });
}

// An INFO list with the name, NUL-terminated as text chunks are.
void infoName(Bytes& b, const std::string& name) {
    if (name.empty()) return;
    list(b, "INFO", [&](Bytes& p) {
        chunk(p, "INAM", [&](Bytes& q) {
            q.insert(q.end(), name.begin(), name.end());
            q.push_back(0);
        });
    });
}

// Sample info: unity note, fine tune, gain (negative attenuation in 1/655360 dB, so a
// centibel is 65536), no options, then at most one forward loop.
void sampleInfo(Bytes& b, uint16_t unityNote, int16_t fineTune, int32_t attenuationCentibels, bool hasLoop,
                uint32_t loopStart, uint32_t loopLength) {
    chunk(b, "wsmp", [&](Bytes& p) {
        putU32(p, 20);
        putU16(p, unityNote);
        putU16(p, static_cast<uint16_t>(fineTune));
        putU32(p, static_cast<uint32_t>(-attenuationCentibels * 65536));
        putU32(p, 0);
        putU32(p, hasLoop ? 1 : 0);
        if (hasLoop) {
            putU32(p, 16);
            putU32(p, 0);  // forward
            putU32(p, loopStart);
            putU32(p, loopLength);
        }
    });
}

// Connection destinations of level 1 articulation; every block has no source or control
// and the value in 16.16 fixed point.
constexpr uint16_t DestinationPan = 0x0004;
constexpr uint16_t DestinationAttackTime = 0x0206;
constexpr uint16_t DestinationDecayTime = 0x0207;
constexpr uint16_t DestinationReleaseTime = 0x0209;
constexpr uint16_t DestinationSustainLevel = 0x020A;

void articulation(Bytes& b, const DlsArticulation& a) {
    const struct {
        uint16_t destination;
        int32_t value;
    } blocks[] = {{DestinationAttackTime, a.attackTimeCents},
                  {DestinationDecayTime, a.decayTimeCents},
                  {DestinationSustainLevel, a.sustainPermille},
                  {DestinationReleaseTime, a.releaseTimeCents},
                  {DestinationPan, a.panPermille}};
    list(b, "lart", [&](Bytes& l) {
        chunk(l, "art1", [&](Bytes& p) {
            putU32(p, 8);
            putU32(p, sizeof blocks / sizeof blocks[0]);
            for (const auto& c : blocks) {
                putU16(p, 0);
                putU16(p, 0);
                putU16(p, c.destination);
                putU16(p, 0);
                putU32(p, static_cast<uint32_t>(c.value) << 16);
            }
        });
    });
}

void region(Bytes& b, const DlsRegion& r) {
    list(b, "rgn ", [&](Bytes& p) {
        chunk(p, "rgnh", [&](Bytes& q) {
            putU16(q, r.keyLow);
            putU16(q, r.keyHigh);
            putU16(q, 0);  // velocities: all
            putU16(q, 127);
            putU16(q, 0);
            putU16(q, r.keyGroup);
        });
        sampleInfo(p, r.unityNote, r.fineTuneCents, r.attenuationCentibels, r.hasLoop, r.loopStart, r.loopLength);
        chunk(p, "wlnk", [&](Bytes& q) {
            putU16(q, 0);
            putU16(q, 0);
            putU32(q, 1);  // the left (only) channel
            putU32(q, r.wave);
        });
        articulation(p, r.articulation);
    });
}

void instrument(Bytes& b, const DlsInstrument& ins) {
    list(b, "ins ", [&](Bytes& p) {
        chunk(p, "insh", [&](Bytes& q) {
            putU32(q, static_cast<uint32_t>(ins.regions.size()));
            putU32(q, ins.drums ? 0x80000000u : 0u);  // bank: the drum flag, GM bank 0
            putU32(q, ins.program);
        });
        list(p, "lrgn", [&](Bytes& q) {
            for (const DlsRegion& r : ins.regions) region(q, r);
        });
        infoName(p, ins.name);
    });
}

void wave(Bytes& b, const DlsWave& w) {
    list(b, "wave", [&](Bytes& p) {
        chunk(p, "fmt ", [&](Bytes& q) {
            putU16(q, 1);  // PCM
            putU16(q, 1);
            putU32(q, w.sampleRate);
            putU32(q, w.sampleRate * 2);
            putU16(q, 2);
            putU16(q, 16);
        });
        // Loops belong to the regions: a wave-level loop would also apply to regions
        // that play the wave unlooped.
        sampleInfo(p, w.unityNote, w.fineTuneCents, 0, false, 0, 0);
        chunk(p, "data", [&](Bytes& q) {
            const size_t at = q.size();
            q.resize(at + 2 * w.samples.size());
            for (size_t i = 0; i < w.samples.size(); ++i) {
                const uint16_t v = static_cast<uint16_t>(w.samples[i]);
                q[at + 2 * i] = static_cast<uint8_t>(v);
                q[at + 2 * i + 1] = static_cast<uint8_t>(v >> 8);
            }
        });
        infoName(p, w.name);
    });
}

// An upper bound of the file's size, so it is allocated once: a bank of a gigabyte must
// not pass through a doubling vector or a second copy of its wave pool.
size_t sizeBound(const DlsBank& bank) {
    size_t bytes = 256 + bank.name.size() + 4 * bank.waves.size();
    for (const DlsInstrument& ins : bank.instruments) bytes += 96 + ins.name.size() + 256 * ins.regions.size();
    for (const DlsWave& w : bank.waves) bytes += 160 + w.name.size() + 2 * w.samples.size();
    return bytes;
}

}  // namespace

std::vector<uint8_t> dlsFileBytes(const DlsBank& bank) {
    Bytes file;
    file.reserve(sizeBound(bank));
    size_t tableAt = 0;  // where the pool table's offsets go once the waves are placed
    chunk(file, "RIFF", [&](Bytes& b) {
        putId(b, "DLS ");
        chunk(b, "colh", [&](Bytes& p) { putU32(p, static_cast<uint32_t>(bank.instruments.size())); });
        chunk(b, "vers", [&](Bytes& p) {
            putU32(p, 0x00010000);
            putU32(p, 0);
        });
        list(b, "lins", [&](Bytes& p) {
            for (const DlsInstrument& ins : bank.instruments) instrument(p, ins);
        });
        chunk(b, "ptbl", [&](Bytes& p) {
            putU32(p, 8);
            putU32(p, static_cast<uint32_t>(bank.waves.size()));
            tableAt = p.size();
            for (size_t i = 0; i < bank.waves.size(); ++i) putU32(p, 0);
        });
        // Each wave's offset is counted from the first byte after the list type.
        list(b, "wvpl", [&](Bytes& p) {
            const size_t poolAt = p.size();
            for (size_t i = 0; i < bank.waves.size(); ++i) {
                const uint32_t offset = static_cast<uint32_t>(p.size() - poolAt);
                for (int k = 0; k < 4; ++k) p[tableAt + 4 * i + k] = static_cast<uint8_t>(offset >> (8 * k));
                wave(p, bank.waves[i]);
            }
        });
        infoName(b, bank.name);
    });
    return file;
}

}  // namespace vantrel::song

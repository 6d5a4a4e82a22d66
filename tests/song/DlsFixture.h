#pragma once
// Writes small DLS level 1 files for the loader's tests and the fuzzer's seeds: RIFF
// chunks and lists built from bytes, so each fixture shows exactly what it tests.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace vantrel::dls_fixture {

using Bytes = std::vector<uint8_t>;

inline void putU16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

inline void putU32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline void putId(Bytes& b, const char* id) { b.insert(b.end(), id, id + 4); }

inline Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A chunk: id, size, payload and the pad byte after an odd payload.
inline Bytes chunk(const char* id, const Bytes& payload) {
    Bytes b;
    putId(b, id);
    putU32(b, static_cast<uint32_t>(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    if (payload.size() & 1) b.push_back(0);
    return b;
}

// A chunk whose size field says `declaredSize` whatever follows (for malformed files).
inline Bytes chunkHeader(const char* id, uint32_t declaredSize) {
    Bytes b;
    putId(b, id);
    putU32(b, declaredSize);
    return b;
}

inline Bytes list(const char* type, std::initializer_list<Bytes> children) {
    Bytes payload;
    putId(payload, type);
    for (const Bytes& c : children) payload.insert(payload.end(), c.begin(), c.end());
    return chunk("LIST", payload);
}

inline Bytes listOf(const char* type, const std::vector<Bytes>& children) {
    Bytes payload;
    putId(payload, type);
    for (const Bytes& c : children) payload.insert(payload.end(), c.begin(), c.end());
    return chunk("LIST", payload);
}

// The whole file: 'RIFF', size, 'DLS ', then the top-level chunks.
inline Bytes dlsFile(std::initializer_list<Bytes> chunks) {
    Bytes payload;
    putId(payload, "DLS ");
    for (const Bytes& c : chunks) payload.insert(payload.end(), c.begin(), c.end());
    return chunk("RIFF", payload);
}

inline Bytes colh(uint32_t instruments) {
    Bytes p;
    putU32(p, instruments);
    return chunk("colh", p);
}

// Instrument header: region count, bank, program (not read by the loader).
inline Bytes insh(uint32_t regions, uint32_t program) {
    Bytes p;
    putU32(p, regions);
    putU32(p, 0);
    putU32(p, program);
    return chunk("insh", p);
}

// Region header: key range, velocity range, options, key group.
inline Bytes rgnh(uint32_t low, uint32_t high) {
    Bytes p;
    putU16(p, low);
    putU16(p, high);
    putU16(p, 0);
    putU16(p, 127);
    putU16(p, 0);
    putU16(p, 0);
    return chunk("rgnh", p);
}

struct LoopSpec {
    uint32_t start;
    uint32_t length;
};

// Sample info: size 20, unity note, fine tune, attenuation, options, loop count, loops.
inline Bytes wsmp(uint32_t unityNote, std::initializer_list<LoopSpec> loops = {}) {
    Bytes p;
    putU32(p, 20);
    putU16(p, unityNote);
    putU16(p, 0);
    putU32(p, 0);
    putU32(p, 0);
    putU32(p, static_cast<uint32_t>(loops.size()));
    for (const LoopSpec& l : loops) {
        putU32(p, 16);
        putU32(p, 0);
        putU32(p, l.start);
        putU32(p, l.length);
    }
    return chunk("wsmp", p);
}

// Wave link: options, phase group, channel, wave table index.
inline Bytes wlnk(uint32_t waveIndex) {
    Bytes p;
    putU16(p, 0);
    putU16(p, 0);
    putU32(p, 1);
    putU32(p, waveIndex);
    return chunk("wlnk", p);
}

inline Bytes fmt(uint32_t channels, uint32_t rate, uint32_t bits) {
    Bytes p;
    putU16(p, 1);  // PCM
    putU16(p, channels);
    putU32(p, rate);
    putU32(p, rate * channels * (bits / 8));
    putU16(p, channels * (bits / 8));
    putU16(p, bits);
    return chunk("fmt ", p);
}

inline Bytes pcm16(std::initializer_list<int16_t> samples) {
    Bytes p;
    for (int16_t s : samples) putU16(p, static_cast<uint16_t>(s));
    return chunk("data", p);
}

inline Bytes rawChunk(const char* id, size_t size, uint8_t fill = 0) { return chunk(id, Bytes(size, fill)); }

// A region list of one instrument: header, optional sample info, link.
inline Bytes region(uint32_t low, uint32_t high, uint32_t wave) {
    return list("rgn ", {rgnh(low, high), wlnk(wave)});
}

inline Bytes monoWave(std::initializer_list<int16_t> samples, uint32_t rate = 44100) {
    return list("wave", {fmt(1, rate, 16), pcm16(samples)});
}

}  // namespace vantrel::dls_fixture

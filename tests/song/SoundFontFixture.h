#pragma once
// Writes small SoundFont 2 files for the converter's tests and the fuzzer's seeds: a
// bank is described as presets of zones over instruments of zones over samples, and
// written as the RIFF chunks the format defines, so each fixture shows what it tests.
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/song/DlsFixture.h"

namespace vantrel::sf2_fixture {

using dls_fixture::Bytes;
using dls_fixture::chunk;
using dls_fixture::putId;
using dls_fixture::putU16;
using dls_fixture::putU32;

// Generator numbers used by the fixtures.
enum Op : uint16_t {
    StartOffset = 0,
    LoopStartOffset = 2,
    LoopEndOffset = 3,
    Pan = 17,
    AttackVolEnv = 34,
    SustainVolEnv = 37,
    InstrumentOp = 41,
    KeyRange = 43,
    VelocityRange = 44,
    Attenuation = 48,
    CoarseTune = 51,
    FineTune = 52,
    SampleIdOp = 53,
    SampleModes = 54,
    ScaleTuning = 56,
    ExclusiveClass = 57,
    RootKey = 58,
};

struct Gen {
    uint16_t op;
    uint16_t amount;
};
inline Gen range(Op op, int low, int high) { return {op, static_cast<uint16_t>(low | (high << 8))}; }
inline Gen value(Op op, int v) { return {op, static_cast<uint16_t>(static_cast<int16_t>(v))}; }

// A zone's generators in file order; the last one closes the zone (instrument or sample),
// a zone without one is a global zone.
using Zone = std::vector<Gen>;

struct Preset {
    std::string name;
    uint16_t program, bank;
    std::vector<Zone> zones;
};

struct Instrument {
    std::string name;
    std::vector<Zone> zones;
};

struct Sample {
    std::string name;
    std::vector<int16_t> points;
    uint32_t loopStart = 0, loopEnd = 0;  // relative to the sample's first point
    uint32_t rate = 22050;
    uint8_t originalPitch = 60;
    int8_t correction = 0;
    uint16_t type = 1;  // mono
};

struct Bank {
    std::string name = "fixture";
    std::vector<Preset> presets;
    std::vector<Instrument> instruments;
    std::vector<Sample> samples;
};

inline void putName(Bytes& b, const std::string& name) {
    for (size_t i = 0; i < 20; ++i) b.push_back(i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
}

inline Bytes listBody(const char* type, const std::vector<Bytes>& chunks) {
    Bytes p;
    putId(p, type);
    for (const Bytes& c : chunks) p.insert(p.end(), c.begin(), c.end());
    return chunk("LIST", p);
}

// The nine preset-data chunks in their order; tests may replace any of them.
struct Hydra {
    Bytes phdr, pbag, pmod, pgen, inst, ibag, imod, igen, shdr;
};

// Zones of headers into bag and generator records, with the terminal bag and generator.
template <typename Header>
inline void zones(const std::vector<Header>& headers, Bytes& bag, Bytes& gen, std::vector<uint16_t>& firstBags) {
    uint16_t bags = 0, gens = 0;
    for (const Header& h : headers) {
        firstBags.push_back(bags);
        for (const Zone& z : h.zones) {
            putU16(bag, gens);
            putU16(bag, 0);
            for (const Gen& g : z) {
                putU16(gen, g.op);
                putU16(gen, g.amount);
                ++gens;
            }
            ++bags;
        }
    }
    firstBags.push_back(bags);
    putU16(bag, gens);
    putU16(bag, 0);
    putU32(gen, 0);
}

inline Hydra hydraOf(const Bank& bank, std::vector<uint32_t>& sampleStarts) {
    Hydra h;
    std::vector<uint16_t> presetBags, instrumentBags;
    zones(bank.presets, h.pbag, h.pgen, presetBags);
    zones(bank.instruments, h.ibag, h.igen, instrumentBags);
    for (size_t i = 0; i <= bank.presets.size(); ++i) {
        const bool last = i == bank.presets.size();
        putName(h.phdr, last ? "EOP" : bank.presets[i].name);
        putU16(h.phdr, last ? 0 : bank.presets[i].program);
        putU16(h.phdr, last ? 0 : bank.presets[i].bank);
        putU16(h.phdr, presetBags[i]);
        putU32(h.phdr, 0);
        putU32(h.phdr, 0);
        putU32(h.phdr, 0);
    }
    for (size_t i = 0; i <= bank.instruments.size(); ++i) {
        putName(h.inst, i == bank.instruments.size() ? "EOI" : bank.instruments[i].name);
        putU16(h.inst, instrumentBags[i]);
    }
    h.pmod = Bytes(10, 0);
    h.imod = Bytes(10, 0);
    for (size_t i = 0; i <= bank.samples.size(); ++i) {
        if (i == bank.samples.size()) {
            putName(h.shdr, "EOS");
            h.shdr.resize(h.shdr.size() + 26, 0);
            break;
        }
        const Sample& s = bank.samples[i];
        const uint32_t start = sampleStarts[i];
        putName(h.shdr, s.name);
        putU32(h.shdr, start);
        putU32(h.shdr, start + static_cast<uint32_t>(s.points.size()));
        putU32(h.shdr, start + s.loopStart);
        putU32(h.shdr, start + s.loopEnd);
        putU32(h.shdr, s.rate);
        h.shdr.push_back(s.originalPitch);
        h.shdr.push_back(static_cast<uint8_t>(s.correction));
        putU16(h.shdr, 0);
        putU16(h.shdr, s.type);
    }
    return h;
}

// The whole file; `edit` may change the preset-data chunks before they are written.
template <typename Edit>
inline Bytes soundFontFile(const Bank& bank, Edit edit) {
    Bytes smpl;
    std::vector<uint32_t> starts;
    for (const Sample& s : bank.samples) {
        starts.push_back(static_cast<uint32_t>(smpl.size() / 2));
        for (int16_t v : s.points) putU16(smpl, static_cast<uint16_t>(v));
        for (int i = 0; i < 46; ++i) putU16(smpl, 0);  // the format's silence after each sample
    }
    Hydra h = hydraOf(bank, starts);
    edit(h);
    Bytes version;
    putU16(version, 2);
    putU16(version, 1);
    Bytes name(bank.name.begin(), bank.name.end());
    name.push_back(0);
    Bytes payload;
    putId(payload, "sfbk");
    for (const Bytes& part : {listBody("INFO", {chunk("ifil", version), chunk("INAM", name)}),
                              listBody("sdta", {chunk("smpl", smpl)}),
                              listBody("pdta", {chunk("phdr", h.phdr), chunk("pbag", h.pbag), chunk("pmod", h.pmod),
                                                chunk("pgen", h.pgen), chunk("inst", h.inst), chunk("ibag", h.ibag),
                                                chunk("imod", h.imod), chunk("igen", h.igen), chunk("shdr", h.shdr)})}) {
        payload.insert(payload.end(), part.begin(), part.end());
    }
    return chunk("RIFF", payload);
}

inline Bytes soundFontFile(const Bank& bank) {
    return soundFontFile(bank, [](Hydra&) {});
}

// `periods` whole periods of a sine of `period` points at 3/4 of full scale.
inline std::vector<int16_t> sinePoints(int period, int periods) {
    std::vector<int16_t> points;
    for (int i = 0; i < period * periods; ++i) {
        points.push_back(static_cast<int16_t>(std::lround(24576.0 * std::sin(2.0 * 3.14159265358979323846 * i / period))));
    }
    return points;
}

// One preset of one instrument of one looped sine sample: the smallest playable bank.
inline Bank sineBank(uint16_t program = 0, uint16_t bankNumber = 0) {
    Bank b;
    b.samples.push_back({"sine", sinePoints(50, 40), 0, 2000, 22050, 69, 0, 1});
    b.instruments.push_back({"sine", {{value(SampleModes, 1), {SampleIdOp, 0}}}});
    b.presets.push_back({"Sine", program, bankNumber, {{{InstrumentOp, 0}}}});
    return b;
}

}  // namespace vantrel::sf2_fixture

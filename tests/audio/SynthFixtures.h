#pragma once
// Builders shared by the synthesizer tests: patch bank blocks written byte by byte, and
// voice banks with hand-set module records.
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "audio/SynthContext.h"
#include "audio/VoiceBank.h"

namespace vantrel::testing {

// Writes a patch bank block in its stored layout.
class PatchBankBuilder {
public:
    struct Effect {
        uint8_t type = 0;
        std::vector<std::pair<int, uint8_t>> parameters;  // index, value
    };
    struct LaneTarget {
        int lane;
        uint8_t block;  // 0 module bytes, k the k-th effect
        uint8_t min, max;
        int16_t offset;
    };
    struct Strip {
        uint8_t volume = 255, pan = 127, busOnly = 0, channel = 0;
        bool keyRange = false;
        uint8_t keyLow = 0, keyHigh = 127;
        uint8_t width = 255;
        uint8_t sends[16] = {};
        // Instruments: attack, decay, release, sustain, bend range as stored.
        uint8_t envelope[5] = {0, 0, 0, 255, 12};
        uint8_t modules[256] = {};
        std::vector<Effect> effects;
        std::vector<LaneTarget> lanes;
    };

    std::vector<Strip> instruments;
    std::vector<Strip> buses;
    Strip master;
    bool withWavetables = false;
    int8_t wavetables[16][512] = {};

    static void setModule(Strip& s, int index, int kind, std::initializer_list<int> p, int in = 0, int out = 0) {
        s.modules[16 * index] = static_cast<uint8_t>(kind | (in << 4) | (out << 6));
        int j = 1;
        for (int v : p) s.modules[16 * index + j++] = static_cast<uint8_t>(v);
    }

    std::vector<uint8_t> build() const {
        std::vector<uint8_t> b = {'M', 'Z', static_cast<uint8_t>(instruments.size()), static_cast<uint8_t>(buses.size())};
        for (const Strip& s : instruments) writeStrip(b, s, true);
        for (const Strip& s : buses) writeStrip(b, s, false);
        writeStrip(b, master, false);
        if (withWavetables)
            for (auto& table : wavetables)
                for (int8_t v : table) b.push_back(static_cast<uint8_t>(v));
        return b;
    }

private:
    static void writeStrip(std::vector<uint8_t>& b, const Strip& s, bool instrument) {
        b.push_back(s.volume);
        b.push_back(s.pan);
        b.push_back(s.busOnly);
        b.push_back(static_cast<uint8_t>(s.channel | (s.keyRange ? 0x80 : 0)));
        if (s.keyRange) {
            b.push_back(s.keyLow);
            b.push_back(s.keyHigh);
        }
        b.push_back(s.width);
        b.insert(b.end(), s.sends, s.sends + 16);
        if (instrument) {
            b.insert(b.end(), s.envelope, s.envelope + 5);
            b.insert(b.end(), s.modules, s.modules + 256);
        }
        b.push_back(static_cast<uint8_t>(s.effects.size()));
        for (const Effect& e : s.effects) {
            b.push_back(e.type);
            std::vector<uint8_t> p(4096, 0);
            for (auto [i, v] : e.parameters) p[i] = v;
            b.insert(b.end(), p.begin(), p.end());
        }
        for (int lane = 0; lane < 16; ++lane) {
            std::vector<LaneTarget> mine;
            for (const LaneTarget& t : s.lanes)
                if (t.lane == lane) mine.push_back(t);
            b.push_back(static_cast<uint8_t>(mine.size()));
            for (const LaneTarget& t : mine) {
                b.push_back(t.block);
                b.push_back(t.min);
                b.push_back(t.max);
                b.push_back(static_cast<uint8_t>(t.offset & 0xFF));
                b.push_back(static_cast<uint8_t>((t.offset >> 8) & 0xFF));
            }
        }
    }
};

// A zeroed voice bank with module records set by hand.
struct BankFixture {
    SynthContext context;
    VoiceBank bank{};

    BankFixture() { bank.sustain = 255; }

    void module(int index, int kind, std::initializer_list<int> p, int in = 0, int out = 0) {
        uint8_t* r = bank.moduleBytes + 16 * index;
        r[0] = static_cast<uint8_t>(kind | (in << 4) | (out << 6));
        int j = 1;
        for (int v : p) r[j++] = static_cast<uint8_t>(v);
    }
};

// The delta-time code for n: pairs 0xFF b adding 255 b, then a final byte below 0xFF.
inline void pushDelta(std::vector<uint8_t>& out, int n) {
    while (n >= 255) {
        const int b = n / 255 < 255 ? n / 255 : 255;
        out.push_back(0xFF);
        out.push_back(static_cast<uint8_t>(b));
        n -= 255 * b;
    }
    out.push_back(static_cast<uint8_t>(n));
}

// A lane's times stream: the given deltas, then the closing delta that brings the lane's
// sum to 2^24 ticks, after which it reads nothing more.
inline std::vector<uint8_t> timesFor(std::initializer_list<int> deltas) {
    std::vector<uint8_t> out;
    int sum = 0;
    for (int d : deltas) {
        pushDelta(out, d);
        sum += d;
    }
    pushDelta(out, (1 << 24) - sum);
    return out;
}

inline double x255(int i) { return i / 255.0; }
inline double sq255(int i) { return (i / 255.0) * (i / 255.0); }
inline double gain(int i) { return std::pow(10.0, (i - 127) / 127.0); }

}  // namespace vantrel::testing

namespace vantrel::testing {

// Frequency of a periodic signal from its rising zero crossings (linearly interpolated).
inline double measureFrequency(const std::vector<double>& x, double rate = 44100.0) {
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = 1; i < x.size(); ++i) {
        if (x[i - 1] < 0.0 && x[i] >= 0.0) {
            const double t = (i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0.0) first = t;
            last = t;
            ++crossings;
        }
    }
    if (crossings < 2) return 0.0;
    return (crossings - 1) * rate / (last - first);
}

}  // namespace vantrel::testing

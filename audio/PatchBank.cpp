#include "audio/PatchBank.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

namespace vantrel {

namespace {

using patchbank::EnvelopeBytes;
using patchbank::LaneTargetBytes;
using patchbank::ModuleBytes;

// Reads the block front to back; every read checks the remaining length first.
class BlockReader {
public:
    BlockReader(const uint8_t* data, uint32_t length, PatchBankError& error)
        : data_(data), length_(length), error_(error) {}

    uint32_t position() const { return position_; }
    uint32_t remaining() const { return length_ - position_; }

    // Takes `count` bytes, or fails naming what was being read.
    const uint8_t* take(uint32_t count, const char* what) {
        if (count > remaining()) {
            fail("truncated %s at offset %u: needs %u bytes, the block ends at %u", what, position_, count,
                 length_);
            return nullptr;
        }
        const uint8_t* p = data_ + position_;
        position_ += static_cast<uint32_t>(count);
        return p;
    }

    bool fail(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        va_list args;
        va_start(args, format);
        char detail[sizeof error_.text - 40];
        std::vsnprintf(detail, sizeof detail, format, args);
        va_end(args);
        std::snprintf(error_.text, sizeof error_.text, "%s: %s", strip_, detail);
        return false;
    }

    void setStrip(const char* kind, int index) {
        if (index < 0)
            std::snprintf(strip_, sizeof strip_, "%s", kind);
        else
            std::snprintf(strip_, sizeof strip_, "%s %d", kind, index);
    }

private:
    const uint8_t* data_;
    uint32_t length_;
    uint32_t position_ = 0;
    PatchBankError& error_;
    char strip_[32] = "patch bank";
};

bool parseStrip(BlockReader& in, MixerStrip& strip, bool instrument) {
    const uint8_t* head = in.take(patchbank::StripHeaderBytes, "strip header");
    if (!head) return false;
    strip.volume = head[0];
    strip.pan = head[1];
    strip.busOnly = head[2] != 0;
    strip.channel = head[3] & 0x7F;
    if (head[3] & patchbank::KeyRangeFlag) {
        const uint8_t* keys = in.take(patchbank::KeyRangeBytes, "key range");
        if (!keys) return false;
        strip.keyLow = keys[0];
        strip.keyHigh = keys[1];
    }
    const uint8_t* mix = in.take(1 + MaxBuses, "width and sends");
    if (!mix) return false;
    strip.width = mix[0];
    std::memcpy(strip.sends, mix + 1, MaxBuses);

    if (instrument) {
        const uint8_t* envelope = in.take(EnvelopeBytes, "envelope");
        const uint8_t* modules = envelope ? in.take(ModuleBytes, "module records") : nullptr;
        if (!modules) return false;
        strip.voiceBank = std::make_unique<VoiceBank>();  // zeroed
        VoiceBank& bank = *strip.voiceBank;
        // Stored order: attack, decay, release, sustain, bend range.
        bank.attack = envelope[0];
        bank.decay = envelope[1];
        bank.release = envelope[2];
        bank.sustain = envelope[3];
        bank.bendRange = envelope[4];
        std::memcpy(bank.moduleBytes, modules, ModuleBytes);
    }

    const uint8_t* count = in.take(1, "effect count");
    if (!count) return false;
    for (int e = 0; e < count[0]; ++e) {
        const uint8_t* record = in.take(1 + EffectParameterCount, "effect record");
        if (!record) return false;
        auto effect = std::make_unique<EffectRecord>();
        effect->type = record[0];
        std::memcpy(effect->parameters, record + 1, EffectParameterCount);
        createEffect(*effect);
        strip.effects.push_back(std::move(effect));
    }

    for (int c = 0; c < ControllerLanes; ++c) {
        const uint8_t* targets = in.take(1, "lane target count");
        if (!targets) return false;
        for (int i = 0; i < targets[0]; ++i) {
            const uint8_t* entry = in.take(LaneTargetBytes, "lane target");
            if (!entry) return false;
            const int block = entry[0];
            const int offset = static_cast<int16_t>(entry[3] | (entry[4] << 8));
            uint8_t* target = nullptr;
            if (block == 0) {
                if (!strip.voiceBank) return in.fail("lane %d targets module bytes, but only instruments have modules", c);
                if (offset < 0 || offset >= ModuleBytes)
                    return in.fail("lane %d targets module byte %d, outside 0..255", c, offset);
                target = strip.voiceBank->moduleBytes + offset;
            } else {
                if (block > static_cast<int>(strip.effects.size()))
                    return in.fail("lane %d targets effect %d, but the strip has %d", c, block,
                                   static_cast<int>(strip.effects.size()));
                if (offset < 0 || offset >= EffectParameterCount)
                    return in.fail("lane %d targets parameter %d of effect %d, outside 0..4095", c, offset, block);
                target = strip.effects[block - 1]->parameters + offset;
            }
            strip.lanes[c].push_back({target, entry[1], entry[2]});
        }
    }
    return true;
}

}  // namespace

int parsePatchBank(const uint8_t* block, uint32_t length, MixerStrips& strips,
                   double (&wavetables)[WavetableCount][WavetableLength], PatchBankError& error) {
    error = {};
    BlockReader in(block, length, error);
    const uint8_t* head = block ? in.take(patchbank::HeaderBytes, "header") : nullptr;
    if (!head || head[0] != patchbank::Magic[0] || head[1] != patchbank::Magic[1]) {
        std::snprintf(error.text, sizeof error.text, "not a patch bank: the block does not start with \"MZ\"");
        return -1;
    }
    const int instruments = head[2];
    const int buses = head[3] & 0x0F;

    // Parsed aside and moved in only when the whole block is sound.
    auto parsed = std::make_unique<MixerStrips>();
    for (int i = 0; i < instruments; ++i) {
        in.setStrip("instrument", i);
        auto strip = std::make_unique<MixerStrip>();
        if (!parseStrip(in, *strip, true)) return -1;
        parsed->instruments.push_back(std::move(strip));
    }
    for (int b = 0; b < buses; ++b) {
        in.setStrip("bus", b);
        if (!parseStrip(in, parsed->buses[b], false)) return -1;
        parsed->busCount = b + 1;
    }
    in.setStrip("master", -1);
    if (!parseStrip(in, parsed->master, false)) return -1;

    if (in.remaining() >= PatchBankWavetableBytes) {
        const uint8_t* bytes = in.take(PatchBankWavetableBytes, "wavetables");
        for (int t = 0; t < WavetableCount; ++t)
            for (int i = 0; i < WavetableLength; ++i)
                wavetables[t][i] = static_cast<int8_t>(bytes[t * WavetableLength + i]) / 128.0;
    } else {
        for (auto& table : wavetables)
            for (double& v : table) v = 0.0;
    }
    strips = std::move(*parsed);
    return static_cast<int>(in.position());
}

}  // namespace vantrel

/*
 * Parses a patch bank block into mixer strips and wavetables, checking each part as it reads.
 * BlockReader owns the read position and the error text, and prefixes every failure message with
 * the strip being read. parsePatchBank reads the header, then the instrument strips, then the
 * buses and the master in that order, then the optional wavetables. parseStrip copies each strip's
 * fields, builds its effects and resolves its controller-lane targets into byte pointers.
 */
#include "audio/PatchBank.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

namespace vantrel {

namespace {

using patchbank::LaneTargetBytes;
using patchbank::ModuleBytes;

// Declared ahead because BlockReader::strip names the part where the block ended.
const char* partName(patchbank::StripPart part);

// Reads the block front to back; every read checks the remaining length first.
class BlockReader {
public:
    BlockReader(const uint8_t* data, uint32_t length, PatchBankError& error)
        : data_(data), length_(length), error_(error) {}

    uint32_t position() const { return position_; }
    uint32_t remaining() const { return length_ - position_; }

    // Takes `count` bytes, or fails naming what was being read.
    const uint8_t* take(uint32_t count, const char* what) {
        // Comparing against remaining() rather than position_ + count keeps a huge count from
        // overflowing the sum.
        if (count > remaining()) {
            fail("truncated %s at offset %u: needs %u bytes, the block ends at %u", what, position_, count,
                 length_);
            return nullptr;
        }
        const uint8_t* p = data_ + position_;
        position_ += static_cast<uint32_t>(count);
        return p;
    }

    // Returns false so that bool callers can write return in.fail(...).
    bool fail(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        va_list args;
        va_start(args, format);
        // Forty bytes are held back for the strip name (at most 31 characters) and the ": " that
        // joins it to the detail.
        char detail[sizeof error_.text - 40];
        std::vsnprintf(detail, sizeof detail, format, args);
        va_end(args);
        std::snprintf(error_.text, sizeof error_.text, "%s: %s", strip_, detail);
        return false;
    }

    // The next strip record, or a failure naming the part the block ends inside.
    bool strip(bool instrument, patchbank::StripRecordBytes& bytes) {
        patchbank::StripTruncation truncation;
        // On failure, truncation holds the part, its offset and the byte count it needed.
        if (patchbank::readStripRecord(data_, length_, position_, instrument, bytes, truncation)) return true;
        return fail("truncated %s at offset %u: needs %u bytes, the block ends at %u", partName(truncation.part),
                    truncation.position, truncation.needed, length_);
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

// What the reader was taking when the block ended, as the messages name it.
const char* partName(patchbank::StripPart part) {
    switch (part) {
    case patchbank::StripPart::Header: return "strip header";
    case patchbank::StripPart::KeyRange: return "key range";
    case patchbank::StripPart::WidthAndSends: return "width and sends";
    case patchbank::StripPart::Envelope: return "envelope";
    case patchbank::StripPart::Modules: return "module records";
    case patchbank::StripPart::EffectCount: return "effect count";
    case patchbank::StripPart::Effect: return "effect record";
    case patchbank::StripPart::LaneCount: return "lane target count";
    case patchbank::StripPart::LaneTarget: return "lane target";
    }
    return "strip";
}

bool parseStrip(BlockReader& in, MixerStrip& strip, bool instrument) {
    patchbank::StripRecordBytes bytes;
    if (!in.strip(instrument, bytes)) return false;
    const uint8_t* head = bytes.header;
    strip.volume = head[0];
    strip.pan = head[1];
    strip.busOnly = head[2] != 0;
    // Bit 7 of the channel byte is dropped, so 0x85 reads as channel 5.
    strip.channel = head[3] & 0x7F;
    // keyRange is null when the record has none, and the strip then keeps its default range of
    // 0..127.
    if (bytes.keyRange) {
        strip.keyLow = bytes.keyRange[0];
        strip.keyHigh = bytes.keyRange[1];
    }
    strip.width = bytes.widthAndSends[0];
    std::memcpy(strip.sends, bytes.widthAndSends + 1, MaxBuses);

    if (instrument) {
        strip.voiceBank = std::make_unique<VoiceBank>();  // zeroed
        VoiceBank& bank = *strip.voiceBank;
        // Stored order: attack, decay, release, sustain, bend range.
        bank.attack = bytes.envelope[0];
        bank.decay = bytes.envelope[1];
        bank.release = bytes.envelope[2];
        bank.sustain = bytes.envelope[3];
        bank.bendRange = bytes.envelope[4];
        std::memcpy(bank.moduleBytes, bytes.modules, ModuleBytes);
    }

    for (int e = 0; e < bytes.effectCount; ++e) {
        // Each effect record is one type byte followed by its parameter bytes, so record e starts
        // at e × (1 + EffectParameterCount).
        const uint8_t* record = bytes.effects + e * (1 + EffectParameterCount);
        auto effect = std::make_unique<EffectRecord>();
        effect->type = record[0];
        std::memcpy(effect->parameters, record + 1, EffectParameterCount);
        createEffect(*effect);
        // Records are held by unique_ptr, so the parameter pointers that lanes take below stay
        // valid as the vector grows.
        strip.effects.push_back(std::move(effect));
    }

    for (int c = 0; c < ControllerLanes; ++c) {
        for (int i = 0; i < bytes.laneTargetCount[c]; ++i) {
            const uint8_t* entry = bytes.laneTargets[c] + i * LaneTargetBytes;
            const int block = entry[0];
            const int offset = patchbank::laneTargetOffset(entry);
            uint8_t* target = nullptr;
            // Block 0 addresses the instrument's module bytes, and block n ≥ 1 addresses effect n
            // - 1's parameters; block 2 with offset 5 is parameter 5 of the second effect.
            if (block == 0) {
                if (!strip.voiceBank) return in.fail("lane %d targets module bytes, but only instruments have modules", c);
                if (offset < 0 || offset >= ModuleBytes)
                    return in.fail("lane %d targets module byte %d, outside 0..255", c, offset);
                target = strip.voiceBank->moduleBytes + offset;
            } else {
                // block is at least 1 here, so only the upper bound needs checking.
                if (block > static_cast<int>(strip.effects.size()))
                    return in.fail("lane %d targets effect %d, but the strip has %d", c, block,
                                   static_cast<int>(strip.effects.size()));
                if (offset < 0 || offset >= EffectParameterCount)
                    return in.fail("lane %d targets parameter %d of effect %d, outside 0..4095", c, offset, block);
                target = strip.effects[block - 1]->parameters + offset;
            }
            // The entry's bytes 1 and 2 become the lane's min and max for the controller mapping.
            strip.lanes[c].push_back({target, entry[1], entry[2]});
        }
    }
    return true;
}

}  // namespace

int parsePatchBank(const uint8_t* block, uint32_t length, MixerStrips& strips,
                   double (&wavetables)[WavetableCount][WavetableLength], PatchBankError& error) {
    // Cleared first, so an accepted block leaves the error text empty.
    error = {};
    BlockReader in(block, length, error);
    // A null block skips the read and fails the magic check below.
    const uint8_t* head = block ? in.take(patchbank::HeaderBytes, "header") : nullptr;
    if (!head || head[0] != patchbank::Magic[0] || head[1] != patchbank::Magic[1]) {
        std::snprintf(error.text, sizeof error.text, "not a patch bank: the block does not start with \"MZ\"");
        return -1;
    }
    const int instruments = head[2];
    // Only the low four bits give the bus count, 0..15.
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

    // Wavetables are optional: when fewer than PatchBankWavetableBytes remain, the tail is left
    // unread and the tables are zeroed.
    if (in.remaining() >= PatchBankWavetableBytes) {
        const uint8_t* bytes = in.take(PatchBankWavetableBytes, "wavetables");
        // Each byte is read as signed and divided by 128, so 0x80 gives -1 and 0x7F gives 127/128.
        for (int t = 0; t < WavetableCount; ++t)
            for (int i = 0; i < WavetableLength; ++i)
                wavetables[t][i] = static_cast<int8_t>(bytes[t * WavetableLength + i]) / 128.0;
    } else {
        for (auto& table : wavetables)
            for (double& v : table) v = 0.0;
    }
    // Lane pointers survive this move because they point into voice banks and effect records held
    // by unique_ptr, not into the strips being moved.
    strips = std::move(*parsed);
    // Returns the bytes consumed: the header, the strips and, when present, the wavetables. A
    // failure returns -1 instead.
    return static_cast<int>(in.position());
}

}  // namespace vantrel

/*
 * Converts between PatchBankRecords and the patch bank's byte block. writePatchBank lays out a
 * header with the magic and both strip counts, then each instrument strip, each bus strip and the
 * master strip, then the wavetables when the records have them. readPatchBank reads the same order
 * back. It leaves the byte-level parsing of each strip to patchbank::readStripRecord through
 * BlockReader and copies the parsed fields into StripRecord. A strip that runs past the block's
 * end fails the whole read, with a message naming the strip, its start byte and the part it ended
 * inside.
 */
#include "tools/song/PatchBankLayout.h"

#include <algorithm>

namespace vantrel::song {

namespace {

void writeStrip(std::vector<uint8_t>& out, const StripRecord& s) {
    out.push_back(s.volume);
    out.push_back(s.pan);
    out.push_back(s.busOnly ? 1 : 0);
    // The channel's low 7 bits share a byte with KeyRangeFlag, which tells the reader whether the
    // two key-range bytes follow.
    out.push_back(static_cast<uint8_t>((s.channel & 0x7F) | (s.hasKeyRange ? patchbank::KeyRangeFlag : 0)));
    if (s.hasKeyRange) {
        out.push_back(s.keyLow);
        out.push_back(s.keyHigh);
    }
    out.push_back(s.width);
    out.insert(out.end(), s.sends.begin(), s.sends.end());
    // Only instrument records carry envelope and module bytes, so bus and master records go
    // straight from the sends to the effect count.
    if (s.role == StripRole::Instrument) {
        out.insert(out.end(), s.envelope.begin(), s.envelope.end());
        out.insert(out.end(), s.modules.begin(), s.modules.end());
    }
    // The effect count and each lane's target count take one byte apiece.
    out.push_back(static_cast<uint8_t>(s.effects.size()));
    for (const EffectSlot& e : s.effects) {
        out.push_back(e.type);
        out.insert(out.end(), e.params.begin(), e.params.end());
    }
    for (const std::vector<LaneTarget>& lane : s.lanes) {
        out.push_back(static_cast<uint8_t>(lane.size()));
        for (const LaneTarget& t : lane) {
            out.push_back(t.module);
            out.push_back(t.min);
            out.push_back(t.max);
            // The offset goes out low byte first as its 16-bit two's-complement pattern, so -1
            // writes 0xFF 0xFF. readStrip rebuilds it through laneTargetOffset and an int16_t
            // cast.
            out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(t.offset)));
            out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(t.offset) >> 8));
        }
    }
}

// Reads bytes from the block, refusing to pass its end.
class BlockReader {
public:
    explicit BlockReader(const std::vector<uint8_t>& block) : block_(block) {}
    size_t position() const { return pos_; }
    size_t remaining() const { return block_.size() - pos_; }
    bool take(size_t n, const uint8_t*& p) {
        // On a short block the call returns false and leaves p and the position untouched.
        if (n > remaining()) return false;
        p = block_.data() + pos_;
        pos_ += n;
        return true;
    }
    size_t size() const { return block_.size(); }
    // The next strip record through the synthesizer's reader.
    bool strip(bool instrument, patchbank::StripRecordBytes& bytes, patchbank::StripTruncation& truncation) {
        // pos_ moves only when the whole record was read, so a failure leaves the reader at the
        // strip's start, which is the byte the error message quotes.
        uint32_t at = static_cast<uint32_t>(pos_);
        if (!patchbank::readStripRecord(block_.data(), static_cast<uint32_t>(block_.size()), at, instrument, bytes,
                                        truncation))
            return false;
        pos_ = at;
        return true;
    }

private:
    const std::vector<uint8_t>& block_;
    size_t pos_ = 0;
};

std::string stripName(StripRole role, int index) {
    switch (role) {
    case StripRole::Instrument: return "instrument " + std::to_string(index);
    case StripRole::Bus: return "bus " + std::to_string(index);
    case StripRole::Master: return "master";
    }
    return "strip";
}

// What the block ended inside, as the song tools name it; the synthesizer's reader takes
// width and sends together, the message tells them apart.
const char* partName(patchbank::StripPart part, size_t remaining) {
    switch (part) {
    case patchbank::StripPart::Header: return "header";
    case patchbank::StripPart::KeyRange: return "key range";
    // The part is told apart by the count of bytes left after truncation.position: with none left
    // the width byte is missing, and with some left it is the sends.
    case patchbank::StripPart::WidthAndSends: return remaining == 0 ? "width" : "sends";
    case patchbank::StripPart::Envelope: return "envelope";
    case patchbank::StripPart::Modules: return "module bytes";
    case patchbank::StripPart::EffectCount: return "effect count";
    case patchbank::StripPart::Effect: return "effects";
    case patchbank::StripPart::LaneCount:
    case patchbank::StripPart::LaneTarget: return "controller lanes";
    }
    return "record";
}

bool readStrip(BlockReader& r, StripRecord& s, std::string& error) {
    const size_t start = r.position();
    patchbank::StripRecordBytes bytes;
    patchbank::StripTruncation truncation;
    if (!r.strip(s.role == StripRole::Instrument, bytes, truncation)) {
        error = s.name + " (starting at byte " + std::to_string(start) + "): the block ends inside its " +
                partName(truncation.part, r.size() - truncation.position);
        return false;
    }
    const uint8_t* p = bytes.header;
    s.volume = p[0];
    s.pan = p[1];
    s.busOnly = p[2] != 0;
    s.channel = p[3] & 0x7F;
    // A null keyRange means the flag was clear, and keyLow and keyHigh then keep their defaults.
    s.hasKeyRange = bytes.keyRange != nullptr;
    if (s.hasKeyRange) {
        s.keyLow = bytes.keyRange[0];
        s.keyHigh = bytes.keyRange[1];
    }
    s.width = bytes.widthAndSends[0];
    // The sends follow the width byte within the same part, one byte per send.
    std::copy(bytes.widthAndSends + 1, bytes.widthAndSends + 1 + patchbank::SendCount, s.sends.begin());
    if (s.role == StripRole::Instrument) {
        std::copy(bytes.envelope, bytes.envelope + patchbank::EnvelopeBytes, s.envelope.begin());
        std::copy(bytes.modules, bytes.modules + patchbank::ModuleBytes, s.modules.begin());
    }
    for (int e = 0; e < bytes.effectCount; ++e) {
        // Effect records are packed back to back as one type byte followed by EffectParamBytes
        // parameters, so effect e starts at e × (1 + EffectParamBytes).
        const uint8_t* record = bytes.effects + e * (1 + EffectParamBytes);
        EffectSlot slot;
        slot.type = record[0];
        std::copy(record + 1, record + 1 + EffectParamBytes, slot.params.begin());
        s.effects.push_back(std::move(slot));
    }
    for (int c = 0; c < patchbank::LaneCount; ++c) {
        for (int i = 0; i < bytes.laneTargetCount[c]; ++i) {
            const uint8_t* entry = bytes.laneTargets[c] + i * patchbank::LaneTargetBytes;
            LaneTarget t;
            t.module = entry[0];
            t.min = entry[1];
            t.max = entry[2];
            t.offset = static_cast<int16_t>(patchbank::laneTargetOffset(entry));
            s.lanes[c].push_back(t);
        }
    }
    return true;
}

}  // namespace

std::vector<uint8_t> writePatchBank(const PatchBankRecords& records) {
    // Only the low four bits of the bus count are written, and readPatchBank masks the same four
    // bits back.
    std::vector<uint8_t> out = {patchbank::Magic[0], patchbank::Magic[1],
                                static_cast<uint8_t>(records.instruments.size()),
                                static_cast<uint8_t>(records.buses.size() & 0x0F)};
    for (const StripRecord& s : records.instruments) writeStrip(out, s);
    for (const StripRecord& s : records.buses) writeStrip(out, s);
    writeStrip(out, records.master);
    // Wavetables are written only when the records carry them, and each int8_t sample goes out as
    // its byte pattern.
    if (records.hasWavetables) {
        for (const auto& table : records.wavetables) {
            for (int8_t v : table) out.push_back(static_cast<uint8_t>(v));
        }
    }
    return out;
}

bool readPatchBank(const std::vector<uint8_t>& block, PatchBankRecords& records, std::string& error) {
    // Starting from empty records means nothing from an earlier call survives, though a failed
    // read keeps the strips read before the failure.
    records = PatchBankRecords{};
    BlockReader r(block);
    const uint8_t* p = nullptr;
    if (!r.take(patchbank::HeaderBytes, p) || p[0] != patchbank::Magic[0] || p[1] != patchbank::Magic[1]) {
        error = "not a patch bank: it must start with \"MZ\"";
        return false;
    }
    const int instruments = p[2];
    // The high four bits of the bus-count byte are ignored.
    const int buses = p[3] & 0x0F;
    for (int i = 0; i < instruments; ++i) {
        StripRecord s;
        s.role = StripRole::Instrument;
        s.name = stripName(s.role, i);
        if (!readStrip(r, s, error)) return false;
        records.instruments.push_back(std::move(s));
    }
    for (int i = 0; i < buses; ++i) {
        StripRecord s;
        s.role = StripRole::Bus;
        s.name = stripName(s.role, i);
        if (!readStrip(r, s, error)) return false;
        records.buses.push_back(std::move(s));
    }
    records.master = StripRecord{};
    records.master.role = StripRole::Master;
    records.master.name = "master";
    if (!readStrip(r, records.master, error)) return false;
    // 16 wavetables follow only when a whole set of them is left.
    if (r.remaining() >= static_cast<size_t>(WavetableCount * WavetableLength)) {
        records.hasWavetables = true;
        for (int t = 0; t < WavetableCount; ++t) {
            // take cannot fail here because the whole set was checked to be present just above.
            r.take(WavetableLength, p);
            for (int i = 0; i < WavetableLength; ++i) records.wavetables[t][i] = static_cast<int8_t>(p[i]);
            records.wavetableDefined[t] = true;
        }
    }
    // This counts the bytes after the master, or after the wavetables. When fewer than a full set
    // of tables remain, every one of those bytes is counted here, and checkPatchBank warns about
    // them.
    records.ignoredTail = r.remaining();
    return true;
}

}  // namespace vantrel::song

/*
 * Parses a SoundFont 2 bank held in memory into a SoundFont, checking every size and index against
 * the bytes that hold it. read checks the RIFF header, finds the INFO, sdta and pdta lists, then
 * reads the info, the sample points and the preset-data chunks. It then reads samples, instruments
 * and presets in that order, since each level checks the ids it names against the size of the
 * level read before. All chunk walking goes through forEachChunk, which keeps each chunk inside
 * its parent. An error stops the read with one finding, while a warning silences a sample or skips
 * a zone and the read goes on.
 */
#include "tools/song/SoundFontReader.h"

#include <cstring>

namespace vantrel::song {

namespace {

// Little-endian; the caller must have checked that both bytes lie inside the file.
uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t readU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Compares exactly four bytes, so `id` needs no terminator and the file bytes need none either.
bool isId(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

// Renders a chunk id for messages, with '?' for bytes outside printable ASCII.
std::string idText(const uint8_t* p) {
    std::string s;
    for (int i = 0; i < 4; ++i) s += (p[i] >= 32 && p[i] < 127) ? static_cast<char>(p[i]) : '?';
    return s;
}

// A fixed-size name field: up to the first NUL, anything unprintable shown as '?'.
std::string nameText(const uint8_t* p, size_t size) {
    std::string s;
    for (size_t i = 0; i < size && p[i] != 0; ++i) s += (p[i] >= 32 && p[i] < 127) ? static_cast<char>(p[i]) : '?';
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// A view into the file's bytes; present() tells "not found" from "found but empty", since a found
// chunk has a non-null pointer even when its size is 0.
struct Span {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    bool present() const { return data != nullptr; }
};

// Record sizes of the preset-data chunks, in their order in the list.
struct RecordChunk {
    const char* id;
    uint32_t recordSize;
};
// The order must match the Hydra enum, whose values index this table, hydra_ and counts_.
constexpr RecordChunk HydraChunks[] = {{"phdr", 38}, {"pbag", 4},  {"pmod", 10}, {"pgen", 4}, {"inst", 22},
                                       {"ibag", 4},  {"imod", 10}, {"igen", 4},  {"shdr", 46}};
enum Hydra { Phdr, Pbag, Pmod, Pgen, Inst, Ibag, Imod, Igen, Shdr, HydraCount };

class Reader {
public:
    Reader(const std::vector<uint8_t>& file, SoundFont& out, std::vector<Diagnostic>& findings)
        : file_(file), out_(out), findings_(findings) {}

    bool read() {
        const uint8_t* base = file_.data();
        if (file_.size() < 12 || !isId(base, "RIFF")) return fail("not a RIFF file");
        // The size field counts from byte 8, and 64-bit arithmetic keeps a size near 0xFFFFFFFF
        // from wrapping; a size of 1000 gives an end of 1008.
        const uint64_t riffEnd = uint64_t{8} + readU32(base + 4);
        if (riffEnd > file_.size()) return fail("RIFF size runs past the end of the file");
        if (!isId(base + 8, "sfbk")) return fail("RIFF form is not 'sfbk' (not a SoundFont 2 bank)");

        Span info, sdta, pdta;
        // Only LIST chunks count: the first four body bytes name the list and `inside` skips them;
        // a later list of the same type replaces an earlier one.
        if (!forEachChunk(12, riffEnd, [&](const uint8_t* id, Span body) {
                if (!isId(id, "LIST") || body.size < 4) return;
                const Span inside{body.data + 4, body.size - 4};
                if (isId(body.data, "INFO")) info = inside;
                if (isId(body.data, "sdta")) sdta = inside;
                if (isId(body.data, "pdta")) pdta = inside;
            })) {
            return false;
        }
        if (!sdta.present()) return fail("no sample data (the 'sdta' list is missing)");
        if (!pdta.present()) return fail("no preset data (the 'pdta' list is missing)");
        // The INFO list is optional; sdta and pdta are required.
        if (info.present() && !readInfo(info)) return false;
        if (!readSampleData(sdta)) return false;
        if (!readHydra(pdta)) return false;
        // The order matters: instruments check sample ids against out_.samples and presets check
        // instrument ids against out_.instruments.
        return readSamples() && readInstruments() && readPresets();
    }

private:
    // Returns false so a caller can write `return fail(...)`; the finding is marked as an error
    // with offset 0.
    bool fail(std::string message) {
        findings_.push_back({0, true, std::move(message)});
        return false;
    }
    // The counter keeps counting past 20, so the "further warnings" note is added once and nothing
    // after it.
    void warn(std::string message) {
        // A hostile file could produce one per zone; a few tell the story.
        if (warnings_ < 20) {
            findings_.push_back({0, false, std::move(message)});
        } else if (warnings_ == 20) {
            findings_.push_back({0, false, "further warnings not listed"});
        }
        ++warnings_;
    }

    uint64_t offsetOf(const uint8_t* p) const { return static_cast<uint64_t>(p - file_.data()); }

    // Calls visit(id, body) for every chunk in [begin, end) of the file; false (with an
    // error) when a chunk header or body does not fit.
    template <typename Visit>
    bool forEachChunk(uint64_t begin, uint64_t end, Visit visit) {
        uint64_t pos = begin;
        while (pos < end) {
            // Because pos < end here, the subtractions below cannot underflow; comparing size to
            // the room left avoids adding pos + size, which could overflow.
            if (end - pos < 8) return fail("truncated chunk header at offset " + std::to_string(pos));
            const uint8_t* header = file_.data() + pos;
            const uint32_t size = readU32(header + 4);
            if (size > end - pos - 8) {
                return fail("chunk '" + idText(header) + "' at offset " + std::to_string(pos) +
                            " runs past the end of its list");
            }
            visit(header, Span{header + 8, size});
            // The pad byte can carry pos past end, which also ends the loop; a 5-byte chunk
            // advances pos by 14.
            pos += uint64_t{8} + size + (size & 1u);  // odd chunks carry one pad byte
        }
        return true;
    }

    bool readInfo(Span info) {
        // Sublists are walked with file offsets, so their bounds come from the list's own span.
        const uint64_t begin = offsetOf(info.data);
        // Taken as version 2 when no ifil chunk is found.
        uint16_t major = 2;
        if (!forEachChunk(begin, begin + info.size, [&](const uint8_t* id, Span body) {
                // The name is read from at most 256 bytes of the chunk.
                if (isId(id, "INAM")) out_.name = nameText(body.data, body.size < 256 ? body.size : 256);
                if (isId(id, "ifil") && body.size >= 4) major = readU16(body.data);
            })) {
            return false;
        }
        // Version 3 keeps its samples compressed; read as 16-bit points they would be noise.
        if (major >= 3) {
            return fail("a version " + std::to_string(major) +
                        " SoundFont (compressed samples) is not read; use a version 2 bank (.sf2)");
        }
        return true;
    }

    bool readSampleData(Span sdta) {
        Span smpl;
        const uint64_t begin = offsetOf(sdta.data);
        // If several smpl chunks appear, the last one is used.
        if (!forEachChunk(begin, begin + sdta.size, [&](const uint8_t* id, Span body) {
                if (isId(id, "smpl")) smpl = body;
            })) {
            return false;
        }
        if (!smpl.present()) return fail("no 'smpl' chunk in the sample data");
        // An odd trailing byte is dropped: a 7-byte chunk gives 3 points.
        const uint32_t points = smpl.size / 2;
        out_.data.resize(points);
        // Each point is two little-endian bytes reinterpreted as a signed 16-bit value.
        for (uint32_t i = 0; i < points; ++i) out_.data[i] = static_cast<int16_t>(readU16(smpl.data + 2 * size_t{i}));
        return true;
    }

    bool readHydra(Span pdta) {
        const uint64_t begin = offsetOf(pdta.data);
        if (!forEachChunk(begin, begin + pdta.size, [&](const uint8_t* id, Span body) {
                for (int k = 0; k < HydraCount; ++k) {
                    // Only the first chunk of each kind is kept; later duplicates are ignored.
                    if (isId(id, HydraChunks[k].id) && !hydra_[k].present()) hydra_[k] = body;
                }
            })) {
            return false;
        }
        for (int k = 0; k < HydraCount; ++k) {
            const RecordChunk& c = HydraChunks[k];
            if (!hydra_[k].present()) return fail(std::string("the preset data has no '") + c.id + "' chunk");
            if (hydra_[k].size % c.recordSize != 0) {
                return fail(std::string("'") + c.id + "' size " + std::to_string(hydra_[k].size) +
                            " is not a multiple of its " + std::to_string(c.recordSize) + "-byte records");
            }
            // The count includes the terminal record, so the real entries number one fewer.
            counts_[k] = hydra_[k].size / c.recordSize;
            // Every list ends with a terminal record; a list without one is cut short.
            if (counts_[k] == 0) return fail(std::string("'") + c.id + "' holds no records, not even the terminal one");
            // Generator and modulator lists may hold up to 1<<22 records; the header and bag lists
            // may hold up to 65535 entries plus the terminal one.
            const uint32_t limit =
                (k == Pgen || k == Igen || k == Pmod || k == Imod) ? MaxSoundFontGenerators : MaxSoundFontHeaders + 1;
            if (counts_[k] > limit) {
                return fail(std::string("'") + c.id + "' holds " + std::to_string(counts_[k]) + " records; at most " +
                            std::to_string(limit) + " are read");
            }
        }
        return true;
    }

    // No bounds check here: callers keep index below counts_[chunk], and size_t keeps the product
    // from wrapping.
    const uint8_t* record(int chunk, uint32_t index) const {
        return hydra_[chunk].data + size_t{index} * HydraChunks[chunk].recordSize;
    }

    bool readSamples() {
        // Drops the terminal record; counts_ is at least 1, so this cannot underflow.
        const uint32_t n = counts_[Shdr] - 1;
        const uint64_t points = out_.data.size();
        out_.samples.resize(n);
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t* r = record(Shdr, i);
            SoundFontSample& s = out_.samples[i];
            s.name = nameText(r, 20);
            s.start = readU32(r + 20);
            s.end = readU32(r + 24);
            const uint32_t loopStart = readU32(r + 28), loopEnd = readU32(r + 32);
            s.sampleRate = readU32(r + 36);
            s.originalPitch = r[40];
            s.pitchCorrection = static_cast<int8_t>(r[41]);
            s.type = readU16(r + 44);
            const std::string who = "sample " + std::to_string(i) + " '" + s.name + "'";
            // 255 marks an unpitched sound; anything past the keys is taken the same way.
            if (s.originalPitch > 127) s.originalPitch = 60;
            // Each rejected sample gets start = end = 0, an empty range, while loopValid stays
            // false, so zones that name it play nothing.
            if (s.type & SampleCompressed) {
                warn(who + " is compressed, which a version 2 bank cannot be; its zones are silent");
                s.start = s.end = 0;
                continue;
            }
            if (s.type & SampleRom) {
                warn(who + " lives in a ROM this file does not hold; its zones are silent");
                s.start = s.end = 0;
                continue;
            }
            if (s.start > s.end || s.end > points) {
                warn(who + ": points " + std::to_string(s.start) + ".." + std::to_string(s.end) +
                     " lie outside the sample data; its zones are silent");
                s.start = s.end = 0;
                continue;
            }
            if (s.sampleRate == 0 || s.sampleRate > 1000000) {
                warn(who + ": sample rate " + std::to_string(s.sampleRate) + " Hz; its zones are silent");
                s.start = s.end = 0;
                continue;
            }
            // With start 100 and end 500, a loop of 200..400 is kept; a loop of 400..400 is empty
            // and falls back to a loop that starts and ends at `start`.
            if (s.start <= loopStart && loopStart < loopEnd && loopEnd <= s.end) {
                s.loopValid = true;
                s.loopStart = loopStart;
                s.loopEnd = loopEnd;
            } else {
                s.loopStart = s.loopEnd = s.start;
            }
        }
        return true;
    }

    // Reads the zones of header `index` of a preset or instrument list: bags [first, next)
    // of the header and the one after it, generators of each bag up to the one that
    // closes a zone (`terminal`: the instrument or the sample it names).
    template <typename Owner>
    bool readZones(int headers, int bags, int gens, uint32_t bagOffset, uint32_t index, Generator terminal,
                   uint32_t targetCount, const char* what, Owner& owner) {
        // index + 1 is always a real record, since index stops one below the count and the
        // terminal header closes the last range.
        const uint32_t firstBag = readU16(record(headers, index) + bagOffset);
        const uint32_t nextBag = readU16(record(headers, index + 1) + bagOffset);
        // The bag at nextBag must exist because the loop reads record b + 1 for the last bag; 3
        // bags give 2 usable zones at most.
        if (firstBag > nextBag || nextBag >= counts_[bags]) {
            return fail(std::string(what) + " " + std::to_string(index) + " '" + owner.name + "': zone indices " +
                        std::to_string(firstBag) + ".." + std::to_string(nextBag) + " are out of order or past '" +
                        HydraChunks[bags].id + "'");
        }
        for (uint32_t b = firstBag; b < nextBag; ++b) {
            const uint32_t firstGen = readU16(record(bags, b));
            const uint32_t nextGen = readU16(record(bags, b + 1));
            // Only generators up to nextGen - 1 are read, so nextGen may equal the count.
            if (firstGen > nextGen || nextGen > counts_[gens]) {
                return fail(std::string(what) + " " + std::to_string(index) + " '" + owner.name +
                            "': generator indices " + std::to_string(firstGen) + ".." + std::to_string(nextGen) +
                            " are out of order or past '" + HydraChunks[gens].id + "'");
            }
            SoundFontZone zone;
            bool closed = false;
            // Reading stops at the terminal generator; any generators after it in the same bag are
            // ignored.
            for (uint32_t g = firstGen; g < nextGen && !closed; ++g) {
                const uint8_t* r = record(gens, g);
                const uint16_t op = readU16(r);
                // put ignores operators of 61 and above, but they still take part in the terminal
                // check below.
                zone.generators.put(op, readU16(r + 2));
                closed = op == static_cast<uint16_t>(terminal);
            }
            // An unclosed zone other than the first is dropped without a warning.
            if (!closed) {
                // Only the first zone may be global; another zone without a target is void.
                if (b == firstBag) {
                    owner.hasGlobal = true;
                    owner.global = zone;
                }
                continue;
            }
            // The id is read as unsigned, so no value is negative; it is checked against
            // targetCount, which excludes the terminal entry.
            const uint32_t target = static_cast<uint16_t>(zone.generators.amount[static_cast<int>(terminal)]);
            if (target >= targetCount) {
                warn(std::string(what) + " '" + owner.name + "': a zone names " +
                     (terminal == Generator::Instrument ? "instrument " : "sample ") + std::to_string(target) +
                     ", which does not exist; zone skipped");
                continue;
            }
            owner.zones.push_back(zone);
        }
        return true;
    }

    bool readInstruments() {
        // The bag index sits at byte 20 of each 22-byte instrument header, right after the 20-byte
        // name.
        const uint32_t n = counts_[Inst] - 1;
        out_.instruments.resize(n);
        for (uint32_t i = 0; i < n; ++i) {
            SoundFontInstrument& ins = out_.instruments[i];
            ins.name = nameText(record(Inst, i), 20);
            if (!readZones(Inst, Ibag, Igen, 20, i, Generator::SampleId, static_cast<uint32_t>(out_.samples.size()),
                           "instrument", ins)) {
                return false;
            }
        }
        return true;
    }

    bool readPresets() {
        const uint32_t n = counts_[Phdr] - 1;
        out_.presets.resize(n);
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t* r = record(Phdr, i);
            SoundFontPreset& p = out_.presets[i];
            p.name = nameText(r, 20);
            p.program = readU16(r + 20);
            p.bank = readU16(r + 22);
            // The bag index sits at byte 24, after the name, the program and the bank.
            if (!readZones(Phdr, Pbag, Pgen, 24, i, Generator::Instrument,
                           static_cast<uint32_t>(out_.instruments.size()), "preset", p)) {
                return false;
            }
        }
        return true;
    }

    // Held by reference: the file and the outputs must outlive the Reader.
    const std::vector<uint8_t>& file_;
    SoundFont& out_;
    std::vector<Diagnostic>& findings_;
    // Set by readHydra; every later record() call reads through these spans.
    Span hydra_[HydraCount];
    uint32_t counts_[HydraCount] = {};
    int warnings_ = 0;
};

}  // namespace

// `out` is reset before reading so nothing stale mixes in, and reset again on failure so no
// partial bank survives; warnings added to `findings` stay either way.
bool readSoundFont(const std::vector<uint8_t>& file, SoundFont& out, std::vector<Diagnostic>& findings) {
    out = SoundFont{};
    Reader reader(file, out, findings);
    if (reader.read()) return true;
    out = SoundFont{};
    return false;
}

}  // namespace vantrel::song

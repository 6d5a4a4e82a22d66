#include "tools/song/GeneralMidiConversion.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>

namespace vantrel::song {

namespace {

// Zones of one preset (preset zones times their instruments' zones) far beyond any real
// bank; each key looks at all of them.
constexpr size_t MaxSoundingZones = 16384;
// A wave pool this large would not fit the RIFF size field nor the loader's file limit.
constexpr uint64_t MaxWaveBytes = uint64_t{1} << 30;

// One sounding zone of a preset: an instrument zone seen through a preset zone, with the
// generators of both levels combined as the format defines (instrument values, local over
// global, plus the preset's offsets; ranges intersected).
struct FlatZone {
    int sample = 0;
    int keyLow = 0, keyHigh = 127, velocityLow = 0, velocityHigh = 127;
    int rootKey = 60;
    int cents = 0;          // coarse and fine tune and the sample's correction
    int scaleTuning = 100;  // cents per key
    int64_t start = 0, end = 0;
    bool loops = false;
    int64_t loopStart = 0, loopEnd = 0;
    int attenuation = 0;                                                 // centibels
    int pan = 0;                                                         // tenths of a percent
    int attack = -12000, decay = -12000, sustain = 0, release = -12000;  // time cents; sustain in cB
    int exclusiveClass = 0;
    bool rightChannel = false;
};

class ZoneView {
public:
    ZoneView(const SoundFontPreset& preset, const SoundFontZone& presetZone, const SoundFontInstrument& instrument,
             const SoundFontZone& instrumentZone)
        : pg_(preset.hasGlobal ? &preset.global.generators : nullptr),
          pz_(presetZone.generators),
          ig_(instrument.hasGlobal ? &instrument.global.generators : nullptr),
          iz_(instrumentZone.generators) {}

    // An instrument-level value (local, else global, else the default).
    int instrument(Generator g, int fallback) const {
        if (iz_.has(g)) return iz_.value(g, 0);
        if (ig_ && ig_->has(g)) return ig_->value(g, 0);
        return fallback;
    }
    // The instrument value plus the preset's offset for it.
    int combined(Generator g, int fallback) const {
        int offset = 0;
        if (pz_.has(g)) {
            offset = pz_.value(g, 0);
        } else if (pg_ && pg_->has(g)) {
            offset = pg_->value(g, 0);
        }
        return instrument(g, fallback) + offset;
    }
    // The range both levels allow; low > high when they do not meet.
    std::pair<int, int> range(Generator g) const {
        int low = 0, high = 127;
        const GeneratorSet* presetLevel = pz_.has(g) ? &pz_ : (pg_ && pg_->has(g) ? pg_ : nullptr);
        const GeneratorSet* instrumentLevel = iz_.has(g) ? &iz_ : (ig_ && ig_->has(g) ? ig_ : nullptr);
        for (const GeneratorSet* s : {presetLevel, instrumentLevel}) {
            if (!s) continue;
            low = std::max<int>(low, s->rangeLow(g));
            high = std::min<int>(high, s->rangeHigh(g));
        }
        return {low, high};
    }
    int sample() const { return static_cast<uint16_t>(iz_.value(Generator::SampleId, 0)); }

private:
    const GeneratorSet* pg_;
    const GeneratorSet& pz_;
    const GeneratorSet* ig_;
    const GeneratorSet& iz_;
};

int clampInt(int v, int low, int high) { return v < low ? low : (v > high ? high : v); }

// Nearest multiple of 100 below or above, halves away from zero: the semitone part.
int roundToSemitone(int cents) { return cents >= 0 ? (cents + 50) / 100 * 100 : -((-cents + 50) / 100 * 100); }

class Converter {
public:
    Converter(const SoundFont& font, DlsBank& bank, ConversionStats& stats, std::vector<Diagnostic>& findings)
        : font_(font), bank_(bank), stats_(stats), findings_(findings), workLimit_(conversionWorkLimit(font)) {}

    bool run() {
        const SoundFontPreset* programs[128] = {};
        const SoundFontPreset* drums = nullptr;
        for (const SoundFontPreset& p : font_.presets) {
            if (p.bank == 0 && p.program < 128 && !programs[p.program]) programs[p.program] = &p;
            if (p.bank == 128 && p.program == 0 && !drums) drums = &p;
        }
        for (const SoundFontPreset* p : programs) stats_.programs += p ? 1 : 0;
        stats_.drumKit = drums != nullptr;
        if (stats_.programs == 0 && !drums) {
            return fail("no General MIDI presets: neither bank 0 programs nor the bank 128 drum kit");
        }

        bank_ = DlsBank{};
        bank_.name = font_.name;
        // Every program keeps its number as the instrument index, so a missing one
        // becomes a silent instrument rather than shifting the others.
        std::string missing;
        int missingCount = 0;
        for (uint32_t program = 0; program < 128; ++program) {
            addInstrument(programs[program], program, false);
            if (overWorked()) return failWork();
            if (programs[program] || (program > 0 && !programs[program - 1])) continue;
            uint32_t last = program;
            while (last + 1 < 128 && !programs[last + 1]) ++last;
            missing += (missing.empty() ? "" : ", ") + std::to_string(program) +
                       (last > program ? ".." + std::to_string(last) : "");
            missingCount += static_cast<int>(last - program + 1);
        }
        if (missingCount > 0) {
            warn(std::to_string(missingCount) + " program(s) missing (" + missing + "); their instruments are silent");
        }
        if (!drums) warn("no drum kit (bank 128, preset 0); instrument 128 is silent");
        addInstrument(drums, 0, true);
        if (overWorked()) return failWork();
        if (!finishWaves()) return false;
        stats_.waves = static_cast<int>(bank_.waves.size());
        return true;
    }

private:
    bool fail(std::string message) {
        findings_.push_back({0, true, std::move(message)});
        return false;
    }
    void warn(std::string message) { findings_.push_back({0, false, std::move(message)}); }

    // Counts `units` of work; false once the limit is passed.
    bool spend(uint64_t units) {
        work_ += units;
        stats_.work = work_;
        return work_ <= workLimit_;
    }
    bool overWorked() const { return work_ > workLimit_; }
    bool failWork() {
        return fail("the presets pair their zones with instrument zones more than " + std::to_string(workLimit_) +
                    " times (the limit for a SoundFont of this size); no General MIDI bank needs that");
    }

    // The zones a preset sounds, in preset-zone then instrument-zone order.
    std::vector<FlatZone> flatten(const SoundFontPreset& preset) {
        std::vector<FlatZone> zones;
        for (const SoundFontZone& pz : preset.zones) {
            const int instrumentIndex = static_cast<uint16_t>(pz.generators.value(Generator::Instrument, 0));
            const SoundFontInstrument& instrument = font_.instruments[instrumentIndex];
            for (const SoundFontZone& iz : instrument.zones) {
                // Every pair counts, also those skipped below: the work, not only what is
                // kept, is bounded.
                if (!spend(1)) return zones;
                const ZoneView v(preset, pz, instrument, iz);
                FlatZone z;
                z.sample = v.sample();
                const SoundFontSample& s = font_.samples[z.sample];
                std::tie(z.keyLow, z.keyHigh) = v.range(Generator::KeyRange);
                std::tie(z.velocityLow, z.velocityHigh) = v.range(Generator::VelocityRange);
                if (z.keyLow > z.keyHigh || z.velocityLow > z.velocityHigh || s.end == s.start) continue;

                const int rootOverride = v.instrument(Generator::OverridingRootKey, -1);
                z.rootKey = rootOverride >= 0 && rootOverride <= 127 ? rootOverride : s.originalPitch;
                z.cents =
                    v.combined(Generator::CoarseTune, 0) * 100 + v.combined(Generator::FineTune, 0) + s.pitchCorrection;
                z.scaleTuning = clampInt(v.combined(Generator::ScaleTuning, 100), 0, 1200);
                auto offset = [&](Generator fine, Generator coarse) {
                    return int64_t{v.instrument(fine, 0)} + int64_t{32768} * v.instrument(coarse, 0);
                };
                z.start = s.start + offset(Generator::StartOffset, Generator::StartCoarseOffset);
                z.end = s.end + offset(Generator::EndOffset, Generator::EndCoarseOffset);
                if (z.start < s.start || z.end > s.end || z.start >= z.end) {
                    // Offsets may only narrow the sample; past its own points is not ours to read.
                    z.start = s.start;
                    z.end = s.end;
                    ++badOffsets_;
                }
                const int mode = v.instrument(Generator::SampleModes, 0) & 3;
                if ((mode == 1 || mode == 3) && s.loopValid) {
                    z.loopStart = s.loopStart + offset(Generator::LoopStartOffset, Generator::LoopStartCoarseOffset);
                    z.loopEnd = s.loopEnd + offset(Generator::LoopEndOffset, Generator::LoopEndCoarseOffset);
                    z.loops = z.start <= z.loopStart && z.loopStart < z.loopEnd && z.loopEnd <= z.end;
                    if (!z.loops) ++badLoops_;
                }
                z.attenuation = clampInt(v.combined(Generator::InitialAttenuation, 0), 0, 1440);
                z.pan = clampInt(v.combined(Generator::Pan, 0), -500, 500);
                z.attack = clampInt(v.combined(Generator::AttackVolEnv, -12000), -12000, 8000);
                z.decay = clampInt(v.combined(Generator::DecayVolEnv, -12000), -12000, 8000);
                z.sustain = clampInt(v.combined(Generator::SustainVolEnv, 0), 0, 1440);
                z.release = clampInt(v.combined(Generator::ReleaseVolEnv, -12000), -12000, 8000);
                z.exclusiveClass = v.instrument(Generator::ExclusiveClass, 0);
                z.rightChannel = (s.type & SampleRight) != 0;
                if (zones.size() == MaxSoundingZones) {
                    warn("preset '" + preset.name + "' sounds more than " + std::to_string(MaxSoundingZones) +
                         " zones; the rest are ignored");
                    return zones;
                }
                zones.push_back(z);
            }
        }
        return zones;
    }

    // The zone a key sounds: one that answers the reference velocity, of a mono or left
    // sample, the loudest, the first; -1 when none covers the key.
    static int chooseZone(const std::vector<FlatZone>& zones, int key) {
        int best = -1;
        auto rank = [](const FlatZone& z) {
            const int distance = ReferenceVelocity < z.velocityLow    ? z.velocityLow - ReferenceVelocity
                                 : ReferenceVelocity > z.velocityHigh ? ReferenceVelocity - z.velocityHigh
                                                                      : 0;
            return std::make_tuple(distance, z.rightChannel ? 1 : 0, z.attenuation);
        };
        for (int i = 0; i < static_cast<int>(zones.size()); ++i) {
            const FlatZone& z = zones[i];
            if (key < z.keyLow || key > z.keyHigh) continue;
            if (best < 0 || rank(z) < rank(zones[best])) best = i;
        }
        return best;
    }

    // The wave of a zone's points, shared by every region that plays the same points.
    int waveFor(const FlatZone& z) {
        const auto key = std::make_pair(z.start, z.end);
        const auto found = waveIndex_.find(key);
        if (found != waveIndex_.end()) return found->second;
        const int index = static_cast<int>(pending_.size());
        waveIndex_.emplace(key, index);
        pending_.push_back({z.sample, z.start, z.end});
        return index;
    }

    // The pitch of key `key` in cents above the wave's recorded pitch at its own rate,
    // measured from the zone's root key.
    static int pitchCents(const FlatZone& z, int key) { return (key - z.rootKey) * z.scaleTuning + z.cents; }

    void addRegion(DlsInstrument& ins, const FlatZone& z, int keyLow, int keyHigh, bool drums) {
        DlsRegion r;
        r.keyLow = static_cast<uint16_t>(keyLow);
        r.keyHigh = static_cast<uint16_t>(keyHigh);
        r.keyGroup =
            drums && z.exclusiveClass >= 1 && z.exclusiveClass <= 15 ? static_cast<uint16_t>(z.exclusiveClass) : 0;
        r.attenuationCentibels = z.attenuation;
        r.wave = static_cast<uint32_t>(waveFor(z));
        if (z.loops) {
            r.hasLoop = true;
            r.loopStart = static_cast<uint32_t>(z.loopStart - z.start);
            r.loopLength = static_cast<uint32_t>(z.loopEnd - z.loopStart);
        }
        DlsArticulation& a = r.articulation;
        a.attackTimeCents = z.attack;
        a.decayTimeCents = z.decay;
        a.sustainPermille = static_cast<int32_t>(std::lround(1000.0 * std::pow(10.0, -z.sustain / 200.0)));
        a.releaseTimeCents = z.release;
        a.panPermille = z.pan;
        // Keys follow the scale at 100 cents per key; the region's pitch at its low key
        // fixes the unity note, finished once the wave's own tuning is known.
        const int centsAtRoot = pitchCents(z, keyLow) - (keyLow - z.rootKey) * 100;
        pendingRegions_.push_back(
            {static_cast<int>(bank_.instruments.size()), static_cast<int>(ins.regions.size()), centsAtRoot, z.rootKey});
        waveWeights_.resize(pending_.size());
        waveWeights_[r.wave][residual(centsAtRoot)] += keyHigh - keyLow + 1;
        ins.regions.push_back(r);
        ++stats_.regions;
    }

    static int residual(int cents) { return cents - roundToSemitone(cents); }

    void addInstrument(const SoundFontPreset* preset, uint32_t program, bool drums) {
        DlsInstrument ins;
        ins.program = program;
        ins.drums = drums;
        if (preset) {
            ins.name = preset->name;
            const std::vector<FlatZone> zones = flatten(*preset);
            // Each key looks at every zone.
            if (overWorked() || !spend(uint64_t{128} * zones.size())) return;
            std::vector<bool> heard(zones.size(), false);
            int chosen[128];
            for (int key = 0; key < 128; ++key) {
                chosen[key] = chooseZone(zones, key);
                if (chosen[key] >= 0) heard[chosen[key]] = true;
            }
            for (bool h : heard) stats_.droppedLayers += h ? 0 : 1;
            int key = 0;
            while (key < 128) {
                const int zone = chosen[key];
                int last = key;
                // Keys that move by other than a semitone each get a region of their own.
                if (zone >= 0 && zones[zone].scaleTuning == 100) {
                    while (last + 1 < 128 && chosen[last + 1] == zone) ++last;
                }
                if (zone >= 0) addRegion(ins, zones[zone], key, last, drums);
                key = last + 1;
            }
        }
        bank_.instruments.push_back(std::move(ins));
    }

    // A group of one wave's regions whose fine tunes (residual cents, in order) one copy
    // of the wave carries in its rate.
    struct Tuning {
        std::vector<int> residuals;
        int cents = 0;  // the middle of the group: no region is further off than the half spread
        int wave = 0;   // index in the bank
        int spread() const { return residuals.back() - residuals.front(); }
    };

    bool finishWaves() {
        if (badOffsets_ > 0) {
            warn(std::to_string(badOffsets_) + " zone(s) with sample offsets outside their sample play it whole");
        }
        if (badLoops_ > 0) warn(std::to_string(badLoops_) + " zone(s) with a loop outside their sample play unlooped");
        if (pending_.size() > static_cast<size_t>(MaxBankWaves)) {
            return fail("the General MIDI presets use " + std::to_string(pending_.size()) +
                        " waves; the sample bank holds at most " + std::to_string(MaxBankWaves));
        }
        waveWeights_.resize(pending_.size());

        // The sample player tunes by unity note and sample rate only, not by fine tune.
        // So a wave whose regions need different fractions of a semitone is copied at
        // rates that carry them: while the loader has room, the group with the widest
        // spread of fine tunes splits at its largest gap. What remains goes into the
        // regions' fine tune, which other players read.
        auto waveBytes = [&](size_t w) { return 2 * static_cast<uint64_t>(pending_[w].end - pending_[w].start); };
        uint64_t bytes = 0;
        for (size_t w = 0; w < pending_.size(); ++w) bytes += waveBytes(w);
        if (bytes > MaxWaveBytes) {
            return fail("the waves take " + std::to_string(bytes) + " bytes; a bank holds at most " +
                        std::to_string(MaxWaveBytes));
        }
        std::vector<std::vector<Tuning>> tunings(pending_.size());
        size_t copies = 0;
        for (size_t w = 0; w < pending_.size(); ++w) {
            Tuning all;
            for (const auto& [cents, keys] : waveWeights_[w]) all.residuals.push_back(cents);
            if (all.residuals.empty()) all.residuals.push_back(0);
            tunings[w].push_back(std::move(all));
            ++copies;
        }
        while (copies < static_cast<size_t>(MaxBankWaves)) {
            Tuning* widest = nullptr;
            size_t widestWave = 0;
            for (size_t w = 0; w < tunings.size(); ++w) {
                for (Tuning& t : tunings[w]) {
                    if (!widest || t.spread() > widest->spread()) {
                        widest = &t;
                        widestWave = w;
                    }
                }
            }
            if (!widest || widest->spread() == 0 || bytes + waveBytes(widestWave) > MaxWaveBytes) break;
            bytes += waveBytes(widestWave);
            size_t cut = 1;
            for (size_t i = 1; i < widest->residuals.size(); ++i) {
                const std::vector<int>& r = widest->residuals;
                if (r[i] - r[i - 1] > r[cut] - r[cut - 1]) cut = i;
            }
            Tuning upper;
            upper.residuals.assign(widest->residuals.begin() + cut, widest->residuals.end());
            widest->residuals.resize(cut);
            tunings[widestWave].push_back(std::move(upper));
            ++copies;
        }
        for (std::vector<Tuning>& group : tunings) {
            for (Tuning& t : group) t.cents = (t.residuals.front() + t.residuals.back()) / 2;
        }

        stats_.waveBytes = bytes;
        for (size_t w = 0; w < pending_.size(); ++w) {
            const PendingWave& p = pending_[w];
            const SoundFontSample& s = font_.samples[p.sample];
            for (Tuning& t : tunings[w]) {
                t.wave = static_cast<int>(bank_.waves.size());
                DlsWave wave;
                wave.name = s.name;
                const double rate = std::round(s.sampleRate * std::exp2(t.cents / 1200.0));
                wave.sampleRate = static_cast<uint32_t>(rate < 1.0 ? 1.0 : rate);
                wave.unityNote = s.originalPitch;
                wave.fineTuneCents = static_cast<int16_t>(s.pitchCorrection - t.cents);
                wave.samples.assign(font_.data.begin() + p.start, font_.data.begin() + p.end);
                bank_.waves.push_back(std::move(wave));
            }
        }
        for (const PendingRegion& pr : pendingRegions_) {
            DlsRegion& r = bank_.instruments[pr.instrument].regions[pr.region];
            const int own = residual(pr.centsAtRoot);
            const Tuning* tuning = &tunings[r.wave].front();
            for (const Tuning& t : tunings[r.wave]) {
                if (t.residuals.front() <= own && own <= t.residuals.back()) tuning = &t;
            }
            r.wave = static_cast<uint32_t>(tuning->wave);
            // Cents to shift the copy by at its unity note, after its rate took its part.
            const int shift = pr.centsAtRoot - tuning->cents;
            int unity = pr.rootKey - roundToSemitone(shift) / 100;
            int fine = residual(shift);
            const int clamped = clampInt(unity, 0, 127);
            fine += (clamped - unity) * 100;
            unity = clamped;
            r.unityNote = static_cast<uint16_t>(unity);
            r.fineTuneCents = static_cast<int16_t>(clampInt(fine, -32768, 32767));
            if (fine != 0) {
                ++stats_.detunedRegions;
                stats_.largestDetuneCents = std::max(stats_.largestDetuneCents, std::abs(fine));
            }
        }
        return true;
    }

    struct PendingWave {
        int sample;
        int64_t start, end;
    };
    struct PendingRegion {
        int instrument, region;
        int centsAtRoot;  // the region's pitch at its root key, per-key scale included
        int rootKey;
    };

    const SoundFont& font_;
    DlsBank& bank_;
    ConversionStats& stats_;
    std::vector<Diagnostic>& findings_;
    std::map<std::pair<int64_t, int64_t>, int> waveIndex_;
    std::vector<PendingWave> pending_;
    std::vector<PendingRegion> pendingRegions_;
    std::vector<std::map<int, int>> waveWeights_;  // per wave: residual cents -> keys
    int badOffsets_ = 0, badLoops_ = 0;
    const uint64_t workLimit_;
    uint64_t work_ = 0;
};

}  // namespace

uint64_t conversionWorkLimit(const SoundFont& font) {
    uint64_t zones = 0;
    for (const SoundFontPreset& p : font.presets) zones += p.zones.size() + (p.hasGlobal ? 1 : 0);
    for (const SoundFontInstrument& i : font.instruments) zones += i.zones.size() + (i.hasGlobal ? 1 : 0);
    return ConversionWorkFloor + ConversionWorkPerZone * zones;
}

bool convertGeneralMidi(const SoundFont& font, DlsBank& bank, ConversionStats& stats,
                        std::vector<Diagnostic>& findings) {
    stats = ConversionStats{};
    Converter converter(font, bank, stats, findings);
    if (converter.run()) return true;
    bank = DlsBank{};
    return false;
}

}  // namespace vantrel::song

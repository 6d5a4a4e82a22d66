// Speed of the synthesizer on a fixed stress song: every instrument kind sounding with 16
// voices and full 16-module chains, effects on every strip, a compressor on the master.
//
//   build/bench/audio/audio_bench
//
// Counters: voice_sample (time per voice-sample in renderVoices), strip_block (time per
// block of one strip's effect chain and stage), realtime_factor (song seconds rendered per
// second of one core).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "SynthFixtures.h"
#include "audio/BlockMixer.h"
#include "audio/EffectTypes.h"
#include "audio/PatchBank.h"
#include "audio/SampleBank.h"
#include "audio/Synthesizer.h"
#include "base/SongTempo.h"

namespace vantrel {
namespace {

using testing::PatchBankBuilder;
using Strip = PatchBankBuilder::Strip;

// Each instrument in this file is one strip. The value also sizes the score's per-track arrays and
// bounds the DenseRange arguments of the benchmarks.
constexpr int StressInstruments = 4;
// Sets the score's length. With a two-second chord period the score gets ten rounds per track
// (ticks 0, period, ..., 9 × period), and BM_WholeSong renders this many seconds.
constexpr int StressSeconds = 20;
constexpr int TicksPerSecond = static_cast<int>(SampleRate) / TickFrames;  // 344.5: near enough for the score's layout

// A one-region-per-key bank: one second of a looped, slightly detuned two-partial tone.
class StressBank final : public SampleBank {
public:
    // Fills one second of interleaved stereo floats. The left channel sums two partials. The right
    // holds one partial a little higher than the left's first (0.0629 against 0.0627 radians per
    // frame), which gives the detune.
    StressBank() {
        const int frames = static_cast<int>(SampleRate);
        wave_.resize(2 * frames + 2);
        for (int i = 0; i < frames; ++i) {
            wave_[2 * i] = static_cast<float>(0.5 * std::sin(i * 0.0627) + 0.2 * std::sin(i * 0.19));
            wave_[2 * i + 1] = static_cast<float>(0.5 * std::sin(i * 0.0629));
        }
        // Appends one extra frame, a copy of the last, beyond the sample count that region()
        // reports.
        wave_[2 * frames] = wave_[2 * frames - 2];
        wave_[2 * frames + 1] = wave_[2 * frames - 1];
    }
    int instrumentCount() const override { return 1; }
    // Both arguments are ignored, so every instrument and key maps to the same looped region.
    bool region(int, int, SampleRegion& out) const override {
        // Value-initialises the region first, so fields not set below never keep values from a
        // previous call.
        out = {};
        out.samples = wave_.data();
        // Leaves out the two trailing copied floats: wave_ holds 2 × frames + 2 values, so the
        // count is 2 × frames.
        out.sampleCount = static_cast<uint32_t>(wave_.size() - 2);
        out.channels = 2;
        out.sampleRate = static_cast<uint32_t>(SampleRate);
        out.unityNote = 60;
        out.hasLoop = true;
        out.loopStart = 1000;
        out.loopLength = 30000;
        return true;
    }

private:
    std::vector<float> wave_;
};

// Four instruments that between them use all twelve module kinds, every slot filled.
std::vector<uint8_t> stressPatchBank() {
    PatchBankBuilder b;
    b.withWavetables = true;
    // Table t holds t + 1 sine cycles over its 512 entries at amplitude 100, inside int8's range.
    // For t = 0, entry 128 is sin(π/2) × 100 = 100.
    for (int t = 0; t < 16; ++t)
        for (int i = 0; i < 512; ++i)
            b.wavetables[t][i] = static_cast<int8_t>(std::lround(100 * std::sin(i * (t + 1) * 6.2832 / 512)));
    b.instruments.resize(StressInstruments);
    for (int i = 0; i < StressInstruments; ++i) {
        Strip& s = b.instruments[i];
        // Instrument i uses channel i, the same value that track i of the score and the note-ons
        // in SoundingStrips carry.
        s.channel = static_cast<uint8_t>(i);
        s.volume = 60;
        const uint8_t envelope[5] = {20, 60, 30, 180, 12};
        std::copy(envelope, envelope + 5, s.envelope);
    }
    // A lead: oscillators of every waveform family, filters, shapers, LFO and envelope.
    Strip& lead = b.instruments[0];
    // Every strip below fills all 16 slots, 0 to 15, and the third argument picks the module kind.
    PatchBankBuilder::setModule(lead, 0, 1, {1, 0, 120, 24, 60, 200});
    PatchBankBuilder::setModule(lead, 1, 1, {2, 0, 136, 24, 190, 200});
    PatchBankBuilder::setModule(lead, 2, 1, {3, 0, 128, 36, 127, 160});
    PatchBankBuilder::setModule(lead, 3, 1, {9, 0, 128, 12, 127, 160});
    PatchBankBuilder::setModule(lead, 4, 1, {30, 2, 128, 31, 127, 255});
    PatchBankBuilder::setModule(lead, 5, 2, {120, 120, 0, 40, 220, 60, 90});
    PatchBankBuilder::setModule(lead, 6, 9, {160, 0}, 0, 1);
    PatchBankBuilder::setModule(lead, 7, 4, {120, 200});
    PatchBankBuilder::setModule(lead, 8, 5, {40, 180});
    PatchBankBuilder::setModule(lead, 9, 8, {127, 100, 120}, 1);
    PatchBankBuilder::setModule(lead, 10, 9, {200, 1});
    PatchBankBuilder::setModule(lead, 11, 2, {200, 60, 1, 200, 200, 0, 0});
    PatchBankBuilder::setModule(lead, 12, 6, {5, 0, 200, 60, 120, 20});
    PatchBankBuilder::setModule(lead, 13, 7, {11, 0, 255, 100, 40, 80, 30, 60, 150, 128});
    PatchBankBuilder::setModule(lead, 14, 6, {1, 5, 160, 120, 200, 3});
    PatchBankBuilder::setModule(lead, 15, 11, {4, 5, 120, 255});
    // A drum: swept sines, noise, resonant filters, clippers, envelopes.
    Strip& drum = b.instruments[1];
    // Kind 3 appears only in this strip.
    PatchBankBuilder::setModule(drum, 0, 3, {35, 33, 144, 25});
    PatchBankBuilder::setModule(drum, 1, 3, {60, 80, 100, 31});
    PatchBankBuilder::setModule(drum, 2, 4, {165, 148});
    PatchBankBuilder::setModule(drum, 3, 2, {71, 123, 0, 0, 255, 0, 0});
    PatchBankBuilder::setModule(drum, 4, 1, {4, 0, 125, 24, 127, 0});
    PatchBankBuilder::setModule(drum, 5, 7, {4, 5, 208, 0, 0, 21, 0, 0, 0, 0});
    PatchBankBuilder::setModule(drum, 6, 9, {106, 0});
    PatchBankBuilder::setModule(drum, 7, 1, {4, 0, 128, 24, 60, 120}, 0, 1);
    PatchBankBuilder::setModule(drum, 8, 9, {220, 1});
    PatchBankBuilder::setModule(drum, 9, 8, {140, 200, 110}, 1);
    PatchBankBuilder::setModule(drum, 10, 5, {30, 200});
    PatchBankBuilder::setModule(drum, 11, 7, {10, 0, 255, 40, 10, 60, 10, 60, 100, 200});
    PatchBankBuilder::setModule(drum, 12, 4, {60, 250});
    PatchBankBuilder::setModule(drum, 13, 2, {150, 80, 1, 60, 200, 20, 40});
    PatchBankBuilder::setModule(drum, 14, 6, {3, 2, 200, 10, 250, 20});
    PatchBankBuilder::setModule(drum, 15, 9, {140, 0});
    // A sampled instrument: sample players, velocity, filters.
    Strip& sampled = b.instruments[2];
    // Kind 10 appears only in this strip.
    PatchBankBuilder::setModule(sampled, 0, 10, {0, 127, 128, 24, 127});
    PatchBankBuilder::setModule(sampled, 1, 10, {0, 110, 140, 36, 40});
    PatchBankBuilder::setModule(sampled, 2, 10, {0, 110, 116, 12, 220});
    PatchBankBuilder::setModule(sampled, 3, 9, {170, 0});
    PatchBankBuilder::setModule(sampled, 4, 2, {140, 90, 0, 60, 230, 80, 100});
    PatchBankBuilder::setModule(sampled, 5, 8, {127, 60, 127});
    PatchBankBuilder::setModule(sampled, 6, 11, {4, 0, 90, 200});
    PatchBankBuilder::setModule(sampled, 7, 10, {0, 100, 128, 31, 127}, 0, 1);
    PatchBankBuilder::setModule(sampled, 8, 4, {80, 220}, 1);
    PatchBankBuilder::setModule(sampled, 9, 5, {20, 200});
    PatchBankBuilder::setModule(sampled, 10, 6, {4, 0, 250, 20, 90, 20});
    PatchBankBuilder::setModule(sampled, 11, 7, {3, 0, 255, 0, 30, 60, 60, 60, 120, 100});
    PatchBankBuilder::setModule(sampled, 12, 9, {230, 1});
    PatchBankBuilder::setModule(sampled, 13, 1, {20, 2, 128, 48, 127, 255});
    PatchBankBuilder::setModule(sampled, 14, 2, {200, 40, 0, 200, 200, 0, 0});
    PatchBankBuilder::setModule(sampled, 15, 8, {127, 20, 127});
    // A pad: wavetable sequences and wavetable oscillators.
    Strip& pad = b.instruments[3];
    // Kind 12 appears only in this strip.
    PatchBankBuilder::setModule(pad, 0, 12, {0, 15, 110, 40});
    PatchBankBuilder::setModule(pad, 1, 12, {3, 9, 110, 220});
    PatchBankBuilder::setModule(pad, 2, 1, {5, 0, 126, 24, 60, 180});
    PatchBankBuilder::setModule(pad, 3, 1, {12, 0, 130, 24, 190, 180});
    PatchBankBuilder::setModule(pad, 4, 1, {19, 0, 128, 36, 127, 140});
    PatchBankBuilder::setModule(pad, 5, 9, {150, 0});
    PatchBankBuilder::setModule(pad, 6, 6, {5, 0, 220, 100, 30, 3});
    PatchBankBuilder::setModule(pad, 7, 2, {130, 100, 0, 80, 180, 120, 160});
    PatchBankBuilder::setModule(pad, 8, 8, {127, 40, 120}, 0, 1);
    PatchBankBuilder::setModule(pad, 9, 5, {25, 160});
    PatchBankBuilder::setModule(pad, 10, 4, {40, 240}, 2);
    PatchBankBuilder::setModule(pad, 11, 7, {2, 5, 200, 80, 150, 120, 80, 120, 200, 60});
    PatchBankBuilder::setModule(pad, 12, 11, {3, 5, 100, 220});
    PatchBankBuilder::setModule(pad, 13, 6, {7, 0, 160, 90, 10, 20});
    PatchBankBuilder::setModule(pad, 14, 12, {7, 7, 90, 127});
    PatchBankBuilder::setModule(pad, 15, 9, {120, 0});

    // Every strip has effects: the seven instrument types spread over the instruments and
    // buses, the compressor on the master.
    auto eq = PatchBankBuilder::Effect{5, {}};
    // Nine parameters, 0 to 8, set to 110, 114, ..., 142.
    for (int p = 0; p < 9; ++p) eq.parameters.push_back({p, static_cast<uint8_t>(110 + 4 * p)});
    auto saturator = PatchBankBuilder::Effect{7, {}};
    // Eighteen parameters, 127 on even indices and 60 on odd ones.
    for (int p = 0; p < 18; ++p) saturator.parameters.push_back({p, static_cast<uint8_t>(p % 2 ? 60 : 127)});
    auto bandDelay = PatchBankBuilder::Effect{6, {{16, 100}, {17, 120}, {18, 128}}};
    // Parameters 16 to 18 come from the initialiser, and 0 to 15 are appended here. Odd ones get
    // 200 and even ones 30 × (p / 2), so p = 0 gives 0 and p = 14 gives 210.
    for (int p = 0; p < 16; ++p) bandDelay.parameters.push_back({p, static_cast<uint8_t>(p % 2 ? 200 : 30 * (p / 2))});
    const PatchBankBuilder::Effect delay{0, {{0, 120}, {1, 100}, {2, 40}, {3, 220}}};
    const PatchBankBuilder::Effect distortion{2, {{0, 140}, {1, 30}, {2, 100}, {3, 240}}};
    const PatchBankBuilder::Effect hold{3, {{0, 250}}};
    const PatchBankBuilder::Effect flanger{4, {{0, 80}, {1, 120}, {2, 200}, {3, 160}, {4, 20}}};
    // Across instruments and buses, types 0 and 2 to 7 all appear. Eq runs on three strips,
    // flanger, delay, band delay and saturator on two each, and distortion and hold on one.
    b.instruments[0].effects = {eq, flanger, delay};
    b.instruments[1].effects = {distortion, saturator};
    b.instruments[2].effects = {eq, hold, bandDelay};
    b.instruments[3].effects = {flanger, delay};
    // Two buses, matching the two send levels set on every instrument just below.
    b.buses.resize(2);
    b.buses[0].effects = {bandDelay, eq};
    b.buses[1].effects = {saturator};
    for (Strip& s : b.instruments) {
        s.sends[0] = 80;
        s.sends[1] = 60;
    }
    // Parameter 54 is set first. The loop then fills 0 to 53 as nine bands of six, band b taking
    // indices 6b to 6b + 5, so band 2 gets parameters 12 to 17 = 127, 90, 10, 200, 120, 140.
    auto compressor = PatchBankBuilder::Effect{1, {{54, 127}}};
    for (int band = 0; band < 9; ++band) {
        const int q[] = {127, 90, 10, 200, 120, 140};
        for (int k = 0; k < 6; ++k) compressor.parameters.push_back({6 * band + k, static_cast<uint8_t>(q[k])});
    }
    b.master.effects = {compressor};
    b.master.volume = 200;
    // The same bytes feed both parsePatchBank in SoundingStrips and the Synthesizer in
    // BM_WholeSong.
    return b.build();
}

// A score that keeps all 16 voices of every instrument busy: a 16-note chord per
// instrument, released and struck again every two seconds.
struct StressScore {
    // These are per-track event columns. tracks holds pointers into their buffers, so the vectors
    // must not grow after construction, and a copied StressScore would still point into the
    // original's vectors.
    std::vector<uint8_t> times[StressInstruments], notes[StressInstruments], velocities[StressInstruments];
    TrackData tracks[StressInstruments];

    StressScore() {
        // The chord period in ticks. With ten rounds, each track holds 320 events: 16 strikes and
        // 16 releases per round.
        const int period = 2 * TicksPerSecond;
        for (int i = 0; i < StressInstruments; ++i) {
            // running is the previous note, used for delta coding, and last is the previous
            // event's tick.
            int tick = 0, running = 0, last = 0;
            auto event = [&](int at, int note, int velocity) {
                // Times are delta-coded. Only the very first event gets one extra tick, so the
                // opening delta is 1 rather than 0 and every later event sits one tick after its
                // at.
                testing::pushDelta(times[i], at - last + (last == 0 && times[i].empty() ? 1 : 0));
                last = at;
                // Each note is stored as a byte difference from the previous one. The first note,
                // 36, is stored as 36, 39 after 36 as 3, and the first release (36 after 81) as
                // -45, which becomes 211.
                notes[i].push_back(static_cast<uint8_t>(note - running));
                running = note;
                velocities[i].push_back(static_cast<uint8_t>(velocity));
            };
            for (int round = 0; tick < StressSeconds * TicksPerSecond; ++round, tick += period) {
                // Chord notes step by 3 from 36, shifted by round % 5, so they span 36 to 85.
                // Velocities run 90 to 120 and are never 0, the value the releases use.
                for (int v = 0; v < 16; ++v) event(tick, 36 + 3 * v + round % 5, 90 + 2 * v);
                // Released 30 ticks early: the release (3074 samples, 24 ticks) frees every
                // voice before the next chord.
                for (int v = 0; v < 16; ++v) event(tick + period - 30, 36 + 3 * v + round % 5, 0);
            }
            // A final time with no note or velocity. Because every event sits one tick late, this
            // delta brings the summed times to exactly 1 << 24.
            testing::pushDelta(times[i], (1 << 24) - last - 1);
            tracks[i].channel = static_cast<uint8_t>(i);
            tracks[i].notes = {times[i].data(), notes[i].data()};
            tracks[i].velocities = velocities[i].data();
        }
    }
};

// song() hands out pointers into bank and score, so a StressSong must outlive every SongData taken
// from it.
struct StressSong {
    std::vector<uint8_t> bank = stressPatchBank();
    StressScore score;
    StressBank samples;
    SongData song() const {
        return {bank.data(), static_cast<uint32_t>(bank.size()), score.tracks, StressInstruments};
    }
};

// Strips of the stress song with every instrument's 16 voices sounding.
struct SoundingStrips {
    // Declared before context, so the samples exist before the constructor points the context at
    // them.
    StressSong stress;
    SynthContext context;
    MixerStrips strips;
    BlockMixer mixer;

    SoundingStrips() {
        context.sampleBank = &stress.samples;
        PatchBankError error;
        // Fills strips and the context's wavetables from the bank bytes.
        parsePatchBank(stress.bank.data(), static_cast<uint32_t>(stress.bank.size()), strips, context.Wavetables, error);
        // Sends sixteen note-ons (status 0x90) per instrument, at notes 36, 39, ..., 81 and
        // velocity 100, so all 16 voices are sounding before anything is timed.
        for (int i = 0; i < StressInstruments; ++i)
            for (int v = 0; v < 16; ++v) dispatchMessage(context, strips, {i, 0x90, 36 + 3 * v, 100});
    }
};

void BM_VoiceSample(benchmark::State& state) {
    SoundingStrips s;
    // The range argument, 0 to 3, selects the instrument, and names below uses the same index.
    VoiceBank& bank = *s.strips.instruments[state.range(0)]->voiceBank;
    // The counter below counts 128 samples per voice for each block written here.
    double out[256];
    for (auto _ : state) {
        // Cleared each pass so that every block starts from silence.
        for (double& v : out) v = 0.0;
        renderVoices(s.context, bank, out);
        benchmark::DoNotOptimize(out);
        for (Voice& voice : bank.voices)
            if (voice.count > 200000) voice.count = 2000;  // stay in the sustained part, all 16 held
    }
    const char* names[] = {"lead", "drum", "sampled", "pad"};
    state.SetLabel(names[state.range(0)]);
    // kIsRate with kInvert turns 16 voices × 128 samples per iteration into seconds per
    // voice-sample.
    state.counters["voice_sample"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * 16 * 128, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_VoiceSample)->DenseRange(0, StressInstruments - 1);

// One strip's effect chain and stage for a block of 128 frames.
void BM_StripBlock(benchmark::State& state) {
    SoundingStrips s;
    // Arguments 0 to 3 pick an instrument, 4 the first bus and 5 the master. The second bus is
    // never measured.
    MixerStrip& strip = state.range(0) < StressInstruments ? *s.strips.instruments[state.range(0)]
                        : state.range(0) == StressInstruments ? s.strips.buses[0]
                                                              : s.strips.master;
    double in[256], out[256];
    // A fixed sine input, reused for every block.
    for (int i = 0; i < 256; ++i) in[i] = std::sin(i * 0.1);
    const LookupTables& t = lookupTables();
    for (auto _ : state) {
        // stripStage reads the mixer's work buffer after runChain, so the two calls must stay in
        // this order.
        s.mixer.runChain(s.context, strip, in);
        BlockMixer::stripStage(t, strip, s.mixer.workBuffer1(), out);
        benchmark::DoNotOptimize(out);
    }
    state.SetLabel(std::to_string(strip.effects.size()) + " effects");
    // An inverted rate, which gives seconds per 128-frame block.
    state.counters["strip_block"] = benchmark::Counter(
        static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StripBlock)->DenseRange(0, StressInstruments + 1);

// One effect of each type on a block (parameter bytes 90, 93, 96, ...).
void BM_EffectBlock(benchmark::State& state) {
    const int type = static_cast<int>(state.range(0));
    SynthContext context;
    EffectRecord effect;
    effect.type = static_cast<uint8_t>(type);
    // Bytes are 90 + 3p. At p = 55 this reaches 255, and higher p wrap as uint8, so p = 56 gives 2
    // and p = 63 gives 23.
    for (int p = 0; p < 64; ++p) effect.parameters[p] = static_cast<uint8_t>(90 + 3 * p);
    // Runs once, outside the timed loop.
    createEffect(effect);
    double in[256], out[256];
    for (int i = 0; i < 256; ++i) in[i] = std::sin(i * 0.1);
    for (auto _ : state) {
        processEffect(context, effect, in, out);
        benchmark::DoNotOptimize(out);
    }
    state.SetLabel(EffectTypes[type].name);
    state.counters["effect_block"] = benchmark::Counter(
        static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// Types 0 to 7, one benchmark each, including type 1, which the stress bank uses as the master's
// compressor.
BENCHMARK(BM_EffectBlock)->DenseRange(0, 7);

// The whole stress song through the synthesizer, as the audio thread renders it.
void BM_WholeSong(benchmark::State& state) {
    StressSong stress;
    // Multiplies before dividing, so the block count avoids the truncation in TicksPerSecond.
    const int blocks = StressSeconds * static_cast<int>(SampleRate) / TickFrames;
    std::vector<double> out(256);
    for (auto _ : state) {
        // A fresh synthesizer in each iteration, so construction and setUp are timed along with
        // the render.
        Synthesizer synth(stress.song(), &stress.samples);
        synth.setUp();
        for (int b = 0; b < blocks; ++b) {
            // Each block first advances the tracks, then mixes into out.
            synth.advanceTracks();
            synth.mixBlock(out.data());
        }
        benchmark::DoNotOptimize(out.data());
    }
    // blocks × TickFrames / SampleRate is the number of song seconds rendered. As a rate over
    // elapsed time it gives song seconds per second.
    state.counters["realtime_factor"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * blocks * TickFrames / SampleRate, benchmark::Counter::kIsRate);
}
// One iteration, since a single pass already renders the whole song.
BENCHMARK(BM_WholeSong)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace vantrel

// Speed of the embedded song, the one the production plays.
//
//   build/bench/audio/song_bench
//
// BM_EmbeddedSong renders all 273 beats on one thread as the audio thread does
// (realtime_factor: song seconds per second of one core). BM_EmbeddedSongDensestBar finds
// the bar with the most sounding voices and times that bar's mixing with the voices
// timed apart: voice_sample is the time per voice-sample (one voice's chain and envelope
// for one frame), voices_per_block the bar's mean sounding voices, effects_share the part
// of the bar's time spent outside the voices (effects, strip stages, sends).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "audio/BlockMixer.h"
#include "audio/FrameCounts.h"
#include "audio/LookupTables.h"
#include "audio/PatchBank.h"
#include "audio/SynthContext.h"
#include "audio/Synthesizer.h"
#include "audio/Track.h"
#include "audio/VoiceBank.h"
#include "base/SongTempo.h"
#include "data/song/EmbeddedSong.h"

namespace vantrel {
namespace {

constexpr int SongBlocks = 6'174'000 / TickFrames;  // 273 beats
constexpr double BlocksPerBar = 4 * 22615.384615384613 / TickFrames;

// The synthesizer's own state, built the way Synthesizer::setUp builds it, so that the
// mixing can be taken apart.
struct SongState final : MessageSink {
    SynthContext context;
    MixerStrips strips;
    std::vector<Track> tracks;
    BlockMixer mixer;
    bool accepted = false;

    SongState() {
        const SongData& song = embeddedSong();
        for (int i = 0; i < song.trackCount; ++i) tracks.push_back(makeTrack(song.tracks[i]));
        PatchBankError error;
        accepted = parsePatchBank(song.patchBank, song.patchBankSize, strips, context.Wavetables, error) >= 0;
    }
    void receive(const ChannelMessage& message) override { dispatchMessage(context, strips, message); }
    void tick() { advanceTracks(tracks.data(), static_cast<int>(tracks.size()), *this); }

    int soundingVoices() const {
        int n = 0;
        for (const auto& strip : strips.instruments)
            for (const Voice& voice : strip->voiceBank->voices) n += voice.state != 0;
        return n;
    }

    // BlockMixer::mixBlock step by step, with the voices' rendering timed.
    void mixTimed(double* out, std::chrono::nanoseconds& voiceTime) {
        const LookupTables& t = *context.tables;
        double master[BlockValues] = {}, buses[MaxBuses][BlockValues] = {}, instrument[BlockValues], staged[BlockValues];
        for (auto& pointer : strips.instruments) {
            MixerStrip& strip = *pointer;
            std::memset(instrument, 0, sizeof instrument);
            const auto start = std::chrono::steady_clock::now();
            renderVoices(context, *strip.voiceBank, instrument);
            voiceTime += std::chrono::steady_clock::now() - start;
            mixer.runChain(context, strip, instrument);
            BlockMixer::stripStage(t, strip, mixer.workBuffer1(), staged);
            for (int b = 0; b < strips.busCount; ++b)
                if (strip.sends[b] != 0)
                    for (int i = 0; i < BlockValues; ++i) buses[b][i] += t.LinearTable[strip.sends[b]] * staged[i];
            if (!strip.busOnly)
                for (int i = 0; i < BlockValues; ++i) master[i] += staged[i];
        }
        for (int b = 0; b < strips.busCount; ++b) {
            mixer.runChain(context, strips.buses[b], buses[b]);
            BlockMixer::stripStage(t, strips.buses[b], mixer.workBuffer1(), staged);
            if (!strips.buses[b].busOnly)
                for (int i = 0; i < BlockValues; ++i) master[i] += staged[i];
        }
        mixer.runChain(context, strips.master, master);
        BlockMixer::stripStage(t, strips.master, mixer.workBuffer1(), out);
    }
};

void BM_EmbeddedSong(benchmark::State& state) {
    std::vector<double> out(BlockValues);
    for (auto _ : state) {
        Synthesizer synth(embeddedSong(), nullptr);
        synth.setUp();
        for (int b = 0; b < SongBlocks; ++b) {
            synth.advanceTracks();
            synth.mixBlock(out.data());
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["realtime_factor"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * SongBlocks * TickFrames / SampleRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EmbeddedSong)->Unit(benchmark::kMillisecond)->Iterations(3);

// The bar (4 beats) whose blocks start with the most sounding voices in all.
int densestBar() {
    SongState s;
    std::vector<double> out(BlockValues);
    std::vector<long> voices(static_cast<size_t>(SongBlocks / BlocksPerBar) + 2, 0);
    for (int b = 0; b < SongBlocks; ++b) {
        s.tick();
        voices[static_cast<size_t>(b / BlocksPerBar)] += s.soundingVoices();
        s.mixer.mixBlock(s.context, s.strips, out.data());
    }
    int best = 0;
    for (size_t bar = 0; bar < voices.size(); ++bar)
        if (voices[bar] > voices[best]) best = static_cast<int>(bar);
    return best;
}

void BM_EmbeddedSongDensestBar(benchmark::State& state) {
    static const int bar = densestBar();
    const int first = static_cast<int>(bar * BlocksPerBar), last = static_cast<int>((bar + 1) * BlocksPerBar);
    std::vector<double> out(BlockValues), barOut(static_cast<size_t>(last - first) * BlockValues), check(barOut.size());
    long voiceSamples = 0;
    std::chrono::nanoseconds voiceTime{0}, barTime{0};
    for (auto _ : state) {
        state.PauseTiming();
        // Up to the bar through the mixer itself; a twin state checks that the timed
        // mixing below gives its samples exactly.
        SongState s, twin;
        if (!s.accepted) {
            state.SkipWithError("the embedded patch bank was rejected");
            return;
        }
        for (int b = 0; b < first; ++b) {
            s.tick();
            s.mixer.mixBlock(s.context, s.strips, out.data());
            twin.tick();
            twin.mixer.mixBlock(twin.context, twin.strips, out.data());
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (int b = first; b < last; ++b) {
            s.tick();
            voiceSamples += static_cast<long>(s.soundingVoices()) * TickFrames;
            s.mixTimed(barOut.data() + static_cast<size_t>(b - first) * BlockValues, voiceTime);
        }
        barTime += std::chrono::steady_clock::now() - start;
        state.PauseTiming();
        for (int b = first; b < last; ++b) {
            twin.tick();
            twin.mixer.mixBlock(twin.context, twin.strips, check.data() + static_cast<size_t>(b - first) * BlockValues);
        }
        if (barOut != check) state.SkipWithError("the timed mixing differs from BlockMixer::mixBlock");
        state.ResumeTiming();
    }
    state.SetLabel("bar " + std::to_string(bar) + " (beats " + std::to_string(4 * bar) + ".." +
                   std::to_string(4 * bar + 4) + ")");
    state.counters["voice_sample_ns"] = static_cast<double>(voiceTime.count()) / static_cast<double>(voiceSamples);
    state.counters["voices_per_block"] =
        static_cast<double>(voiceSamples) / TickFrames / (static_cast<double>(state.iterations()) * (last - first));
    state.counters["effects_share"] = 1.0 - static_cast<double>(voiceTime.count()) / static_cast<double>(barTime.count());
    state.counters["bar_realtime_factor"] = static_cast<double>(state.iterations()) * (last - first) * TickFrames /
                                            SampleRate / (static_cast<double>(barTime.count()) * 1e-9);
}
BENCHMARK(BM_EmbeddedSongDensestBar)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace vantrel

// vantrel-song render: a song rendered offline into a WAV file, with its levels.
#include "tools/song/CommandLine.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/DlsSampleBank.h"
#include "audio/Synthesizer.h"
#include "base/SongTempo.h"
#include "tools/song/OfflineRender.h"
#include "tools/song/PatchBankCheck.h"
#include "tools/song/SongCompiler.h"
#include "tools/song/ToolFiles.h"
#include "tools/song/WavFile.h"

namespace vantrel::song {

namespace {

// A zero or negative level gives minus infinity, so a silent render prints -inf dBFS and never
// takes the logarithm of zero.
double decibels(double v) { return v > 0 ? 20.0 * std::log10(v) : -INFINITY; }

}  // namespace

int renderCommand(int argc, char** argv) {
    Options o;
    std::string problem;
    // The first list names options that take a value; pcm16 is a bare flag, read later only for
    // whether it was given.
    if (!parseOptions(argc, argv, {"song", "patch-bank", "score", "out", "frames", "dls"}, {"pcm16"}, o, problem)) {
        return usage(problem.c_str());
    }
    if (!o.positional.empty()) return usage(("unexpected argument " + o.positional[0]).c_str());
    const std::string* songPath = o.get("song");
    const std::string* bankPath = o.get("patch-bank");
    const std::string* scorePath = o.get("score");
    const std::string* out = o.get("out");
    if (!out) return usage("render needs --out FILE.wav");
    // The two ways to render are exclusive: a whole song source, or a patch bank file paired with
    // a score source.
    if (songPath && (bankPath || scorePath)) return usage("give either --song or --patch-bank with --score");
    // Neither mode given, or only half of the second one, is a usage error.
    if (!songPath && !(bankPath && scorePath)) return usage("render needs --song SOURCE, or --patch-bank FILE and --score SOURCE");

    CompiledSong song;
    std::vector<uint8_t> patchBank;
    // A whole source compiles to both the score and the patch bank, so the bank comes from the
    // compiler's output.
    if (songPath) {
        std::string text;
        if (!readText(*songPath, text)) return 1;
        song = compileSong(text);
        if (!report(*songPath, song.diagnostics)) return 1;
        patchBank = song.patchBank;
    } else {
        std::string error;
        if (!readWholeFile(*bankPath, patchBank, error)) {
            std::fprintf(stderr, "vantrel-song: %s\n", error.c_str());
            return 1;
        }
        // The synthesizer trusts its patch bank: a file from outside is read and checked
        // in full before it gets there.
        PatchBankRecords records;
        if (!readPatchBank(patchBank, records, error)) {
            std::fprintf(stderr, "%s: error: %s\n", bankPath->c_str(), error.c_str());
            return 1;
        }
        if (!report(*bankPath, checkPatchBank(records))) return 1;
        std::string text;
        if (!readText(*scorePath, text)) return 1;
        CompileOptions options;
        // The patch bank already comes from the file, so only the score part of the source is
        // compiled.
        options.scoreOnly = true;
        song = compileSong(text, options);
        if (!report(*scorePath, song.diagnostics)) return 1;
    }

    uint32_t frames = song.lengthFrames;
    if (const std::string* f = o.get("frames")) {
        char* end = nullptr;
        const unsigned long long n = std::strtoull(f->c_str(), &end, 10);
        // strtoull accepts a leading minus and wraps it to a huge value, so the first character is
        // checked itself. A nonzero *end means trailing text such as "100x", and an empty string
        // or zero frames is refused.
        if (f->empty() || *end != 0 || (*f)[0] == '-' || n == 0 || n > MaxRenderFrames) {
            return usage(("--frames takes a count of 1.." + std::to_string(MaxRenderFrames) + " frames").c_str());
        }
        frames = static_cast<uint32_t>(n);
    }
    // The song's own length is capped the same way when --frames is absent.
    if (frames > MaxRenderFrames) frames = MaxRenderFrames;

    // Without --dls the synthesizer gets this bank as constructed, with nothing loaded.
    DlsSampleBank bank;
    if (const std::string* dls = o.get("dls")) {
        if (!bank.loadSampleBank(dls->c_str())) {
            std::fprintf(stderr, "%s: error: sound bank rejected: %s\n", dls->c_str(), bank.rejection());
            return 1;
        }
        for (const std::string& finding : bank.findings()) std::fprintf(stderr, "%s: warning: %s\n", dls->c_str(), finding.c_str());
    }

    SongView view;
    viewSong(patchBank, song.tracks, view);
    Synthesizer synthesizer(view.song, &bank);
    // The clock covers only the render, not the file writing or the level report.
    const auto start = std::chrono::steady_clock::now();
    std::vector<double> samples;
    if (!renderOffline(synthesizer, frames, samples)) {
        std::fprintf(stderr, "vantrel-song: the synthesizer rejected the patch bank: %s\n", synthesizer.patchBankError());
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    const bool pcm16 = o.get("pcm16") != nullptr;
    const std::vector<uint8_t> wav =
        wavFileBytes(samples.data(), frames, pcm16 ? WavSampleFormat::Pcm16 : WavSampleFormat::Float32);
    if (!writeOutput(*out, wav.data(), wav.size())) return 1;

    // Levels are measured on the unquantized samples. The clipped count therefore includes values
    // that the 16-bit file holds clamped.
    const SignalLevels levels = measureLevels(samples.data(), samples.size());
    const double audio = frames / SampleRate;
    std::printf("frames     %u (%.2f s)\n", frames, audio);
    std::printf("peak       %.6f (%.2f dBFS)\n", levels.peak, decibels(levels.peak));
    std::printf("rms        %.6f (%.2f dBFS)\n", levels.rms, decibels(levels.rms));
    if (levels.clipped > 0) {
        std::printf("clipped    %zu values beyond full scale%s\n", levels.clipped, pcm16 ? " (clamped in the file)" : "");
    }
    // A render too short for the clock to measure reports infinite speed instead of dividing by
    // zero.
    std::printf("render     %.3f s, %.1fx real time\n", seconds, seconds > 0 ? audio / seconds : INFINITY);
    std::printf("wrote      %s (%s)\n", out->c_str(), pcm16 ? "16-bit PCM" : "32-bit float");
    return 0;
}

}  // namespace vantrel::song

// vantrel-song: compiles song sources, renders songs offline to WAV files, inspects
// General MIDI sound banks and makes one from a General MIDI SoundFont.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "audio/DlsSampleBank.h"
#include "audio/Synthesizer.h"
#include "tools/song/AnalyzeCommand.h"
#include "tools/song/EmbeddedSongWriter.h"
#include "tools/song/GeneralMidiConversion.h"
#include "tools/song/OfflineRender.h"
#include "tools/song/PatchBankCheck.h"
#include "tools/song/SongCompiler.h"
#include "tools/song/SoundFontReader.h"
#include "tools/song/ToolFiles.h"
#include "tools/song/WavFile.h"

namespace vantrel::song {
namespace {

constexpr const char* Usage =
    "usage: vantrel-song compile SOURCE [--cpp FILE.cpp] [--header NAME.h] [--function NAME] [--patch-bank FILE]\n"
    "       vantrel-song render (--song SOURCE | --patch-bank FILE --score SOURCE) --out FILE.wav\n"
    "                           [--frames N] [--dls FILE] [--pcm16]\n"
    "       vantrel-song dls-info FILE\n"
    "       vantrel-song make-dls SOUNDFONT.sf2 --out FILE.dls\n"
    "       vantrel-song analyze SONG --out DIR [--dls FILE]\n";

int usage(const char* problem) {
    std::fprintf(stderr, "vantrel-song: %s\n%s", problem, Usage);
    return 2;
}

// Options of the form --name VALUE or --flag after the command word.
struct Options {
    std::vector<std::string> positional;
    std::vector<std::pair<std::string, std::string>> named;

    const std::string* get(const char* name) const {
        for (const auto& [k, v] : named) {
            if (k == name) return &v;
        }
        return nullptr;
    }
};

bool parseOptions(int argc, char** argv, const std::vector<std::string>& valued, const std::vector<std::string>& flags,
                  Options& out, std::string& problem) {
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--", 0) != 0) {
            out.positional.push_back(a);
            continue;
        }
        const std::string name = a.substr(2);
        bool isFlag = false, isValued = false;
        for (const std::string& f : flags) isFlag = isFlag || f == name;
        for (const std::string& v : valued) isValued = isValued || v == name;
        if (out.get(name.c_str())) {
            problem = "option " + a + " given twice";
            return false;
        }
        if (isFlag) {
            out.named.emplace_back(name, "");
        } else if (isValued) {
            if (i + 1 >= argc) {
                problem = "option " + a + " needs a value";
                return false;
            }
            out.named.emplace_back(name, argv[++i]);
        } else {
            problem = "unknown option " + a;
            return false;
        }
    }
    return true;
}

bool readText(const std::string& path, std::string& text) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!readWholeFile(path, bytes, error)) {
        std::fprintf(stderr, "vantrel-song: %s\n", error.c_str());
        return false;
    }
    text.assign(bytes.begin(), bytes.end());
    return true;
}

// Prints the findings; true when none is an error.
bool report(const std::string& file, const std::vector<Diagnostic>& diagnostics) {
    for (const Diagnostic& d : diagnostics) std::fprintf(stderr, "%s\n", formatDiagnostic(file, d).c_str());
    return !hasErrors(diagnostics);
}

bool writeOutput(const std::string& path, const void* data, size_t size) {
    std::string error;
    if (!writeFileAtomically(path, data, size, error)) {
        std::fprintf(stderr, "vantrel-song: %s\n", error.c_str());
        return false;
    }
    return true;
}

int compileCommand(int argc, char** argv) {
    Options o;
    std::string problem;
    if (!parseOptions(argc, argv, {"cpp", "header", "function", "patch-bank"}, {}, o, problem)) return usage(problem.c_str());
    if (o.positional.size() != 1) return usage("compile takes one song source");
    const std::string& source = o.positional[0];
    std::string text;
    if (!readText(source, text)) return 1;
    const CompiledSong song = compileSong(text);
    if (!report(source, song.diagnostics)) return 1;
    if (const std::string* cpp = o.get("cpp")) {
        const std::string* header = o.get("header");
        const std::string* function = o.get("function");
        const std::string code = embeddedSongSource(song, function ? *function : "embeddedSong",
                                                    header ? *header : "data/song/EmbeddedSong.h");
        if (!writeOutput(*cpp, code.data(), code.size())) return 1;
    }
    if (const std::string* bank = o.get("patch-bank")) {
        if (!writeOutput(*bank, song.patchBank.data(), song.patchBank.size())) return 1;
    }
    return 0;
}

double decibels(double v) { return v > 0 ? 20.0 * std::log10(v) : -INFINITY; }

int renderCommand(int argc, char** argv) {
    Options o;
    std::string problem;
    if (!parseOptions(argc, argv, {"song", "patch-bank", "score", "out", "frames", "dls"}, {"pcm16"}, o, problem)) {
        return usage(problem.c_str());
    }
    if (!o.positional.empty()) return usage(("unexpected argument " + o.positional[0]).c_str());
    const std::string* songPath = o.get("song");
    const std::string* bankPath = o.get("patch-bank");
    const std::string* scorePath = o.get("score");
    const std::string* out = o.get("out");
    if (!out) return usage("render needs --out FILE.wav");
    if (songPath && (bankPath || scorePath)) return usage("give either --song or --patch-bank with --score");
    if (!songPath && !(bankPath && scorePath)) return usage("render needs --song SOURCE, or --patch-bank FILE and --score SOURCE");

    CompiledSong song;
    std::vector<uint8_t> patchBank;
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
        options.scoreOnly = true;
        song = compileSong(text, options);
        if (!report(*scorePath, song.diagnostics)) return 1;
    }

    uint32_t frames = song.lengthFrames;
    if (const std::string* f = o.get("frames")) {
        char* end = nullptr;
        const unsigned long long n = std::strtoull(f->c_str(), &end, 10);
        if (f->empty() || *end != 0 || (*f)[0] == '-' || n == 0 || n > MaxRenderFrames) {
            return usage(("--frames takes a count of 1.." + std::to_string(MaxRenderFrames) + " frames").c_str());
        }
        frames = static_cast<uint32_t>(n);
    }
    if (frames > MaxRenderFrames) frames = MaxRenderFrames;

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

    const SignalLevels levels = measureLevels(samples.data(), samples.size());
    const double audio = frames / 44100.0;
    std::printf("frames     %u (%.2f s)\n", frames, audio);
    std::printf("peak       %.6f (%.2f dBFS)\n", levels.peak, decibels(levels.peak));
    std::printf("rms        %.6f (%.2f dBFS)\n", levels.rms, decibels(levels.rms));
    if (levels.clipped > 0) {
        std::printf("clipped    %zu values beyond full scale%s\n", levels.clipped, pcm16 ? " (clamped in the file)" : "");
    }
    std::printf("render     %.3f s, %.1fx real time\n", seconds, seconds > 0 ? audio / seconds : INFINITY);
    std::printf("wrote      %s (%s)\n", out->c_str(), pcm16 ? "16-bit PCM" : "32-bit float");
    return 0;
}

int dlsInfoCommand(int argc, char** argv) {
    Options o;
    std::string problem;
    if (!parseOptions(argc, argv, {}, {}, o, problem)) return usage(problem.c_str());
    if (o.positional.size() != 1) return usage("dls-info takes one file");
    const std::string& path = o.positional[0];
    DlsSampleBank bank;
    if (!bank.loadSampleBank(path.c_str())) {
        std::fprintf(stderr, "%s: rejected: %s\n", path.c_str(), bank.rejection());
        return 1;
    }
    int regions = 0;
    for (int i = 0; i < bank.instrumentListsSeen(); ++i) regions += static_cast<int>(bank.instrument(i)->regions.size());
    int usable = 0;
    for (int w = 0; w < bank.waveCount(); ++w) usable += bank.wave(w)->usable() ? 1 : 0;
    std::printf("%s\n", path.c_str());
    std::printf("instruments %d (%d instrument lists in the file)\n", bank.instrumentCount(), bank.instrumentListsSeen());
    std::printf("regions     %d\n", regions);
    std::printf("waves       %d (%d playable: 16-bit mono or stereo)\n", bank.waveCount(), usable);
    for (const std::string& f : bank.findings()) std::printf("note: %s\n", f.c_str());
    for (int i = 0; i < bank.instrumentCount(); ++i) {
        const BankInstrument* ins = bank.instrument(i);
        std::printf("instrument %d: %zu region(s)\n", i, ins ? ins->regions.size() : size_t{0});
        if (!ins) continue;
        // Runs of keys that sound the same region.
        int key = 0;
        while (key < 128) {
            const int r = ins->keyTable[key];
            int last = key;
            while (last + 1 < 128 && ins->keyTable[last + 1] == r) ++last;
            if (r >= 0) {
                const BankRegion& region = ins->regions[r];
                std::printf("  keys %3d..%3d  region %d", key, last, r);
                const BankWave* wave = bank.wave(region.wave);
                if (!wave) {
                    std::printf("  no wave (silent)\n");
                } else if (!wave->usable()) {
                    std::printf("  wave %d unplayable (%u channels, %u bits; silent)\n", region.wave, wave->channels,
                                wave->bitsPerSample);
                } else {
                    std::printf("  wave %d %s %u Hz %u frames unity %d", region.wave,
                                wave->channels == 1 ? "mono" : "stereo", wave->sampleRate, wave->frameCount(),
                                region.unityNote);
                    if (region.hasLoop) std::printf(" loop %u+%u", region.loopStart, region.loopLength);
                    std::printf("\n");
                }
            }
            key = last + 1;
        }
    }
    return 0;
}

int makeDlsCommand(int argc, char** argv) {
    Options o;
    std::string problem;
    if (!parseOptions(argc, argv, {"out"}, {}, o, problem)) return usage(problem.c_str());
    if (o.positional.size() != 1) return usage("make-dls takes one SoundFont");
    const std::string* out = o.get("out");
    if (!out) return usage("make-dls needs --out FILE.dls");
    const std::string& source = o.positional[0];
    const auto start = std::chrono::steady_clock::now();
    std::vector<uint8_t> bytes;
    std::string error;
    if (!readWholeFile(source, bytes, error)) {
        std::fprintf(stderr, "vantrel-song: %s\n", error.c_str());
        return 1;
    }
    std::vector<Diagnostic> findings;
    SoundFont font;
    DlsBank dls;
    ConversionStats stats;
    const bool converted = readSoundFont(bytes, font, findings) && convertGeneralMidi(font, dls, stats, findings);
    if (!report(source, findings)) return 1;
    if (!converted) return 1;
    bytes.clear();
    bytes.shrink_to_fit();
    const std::vector<uint8_t> file = dlsFileBytes(dls);

    // What the production will read back: the bank must load whole, every instrument in place.
    DlsSampleBank check;
    if (!check.loadSampleBankFromMemory(file) || check.instrumentCount() != static_cast<int>(dls.instruments.size()) ||
        !check.findings().empty()) {
        std::fprintf(stderr, "vantrel-song: the written bank does not load back: %s%s\n", check.rejection(),
                     check.findings().empty() ? "" : check.findings()[0].c_str());
        return 1;
    }
    if (!writeOutput(*out, file.data(), file.size())) return 1;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::printf("source      %s%s%s\n", source.c_str(), font.name.empty() ? "" : ": ", font.name.c_str());
    std::printf("instruments %zu (%d of 128 programs, %s)\n", dls.instruments.size(), stats.programs,
                stats.drumKit ? "drum kit as instrument 128" : "no drum kit");
    std::printf("regions     %d\n", stats.regions);
    std::printf("waves       %d (%.2f MB of 16-bit mono)\n", stats.waves, stats.waveBytes / 1e6);
    std::printf("layers      %d zone(s) not heard: stereo halves, velocity layers, stacked sounds\n",
                stats.droppedLayers);
    if (stats.detunedRegions > 0) {
        std::printf("fine tune   %d region(s) keep a fine tune the sample player ignores (up to %d cents)\n",
                    stats.detunedRegions, stats.largestDetuneCents);
    }
    std::printf("time        %.2f s\n", seconds);
    std::printf("wrote       %s (%zu bytes)\n", out->c_str(), file.size());
    return 0;
}

}  // namespace
}  // namespace vantrel::song

int main(int argc, char** argv) {
    using namespace vantrel::song;
    if (argc < 2) return usage("no command given");
    const std::string command = argv[1];
    if (command == "compile") return compileCommand(argc, argv);
    if (command == "render") return renderCommand(argc, argv);
    if (command == "dls-info") return dlsInfoCommand(argc, argv);
    if (command == "make-dls") return makeDlsCommand(argc, argv);
    if (command == "analyze") return analyzeCommand(argc, argv);
    if (command == "--help" || command == "help") {
        std::printf("%s", Usage);
        return 0;
    }
    return usage(("unknown command '" + command + "'").c_str());
}

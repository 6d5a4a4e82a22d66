/*
 * Implements the analyze command: it reads and compiles a song, renders it offline through the
 * synthesizer, analyzes the result per section and writes a text table and a PNG plot into an
 * output folder. Compile diagnostics are printed before any rendering, and a sound bank is loaded
 * only when --dls is given. Exit code 2 marks a usage problem and 1 any other failure.
 */
#include "tools/song/AnalyzeCommand.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "audio/DlsSampleBank.h"
#include "audio/Synthesizer.h"
#include "tools/song/OfflineRender.h"
#include "tools/song/SongAnalysis.h"
#include "tools/song/SongCompiler.h"
#include "tools/song/ToolFiles.h"

namespace vantrel::song {
namespace {

constexpr const char* AnalyzeUsage = "usage: vantrel-song analyze SONG --out DIR [--dls FILE]\n";

int fail(const std::string& message) {
    std::fprintf(stderr, "vantrel-song: %s\n", message.c_str());
    return 1;
}

}  // namespace

int analyzeCommand(int argc, char** argv) {
    std::string songPath, out, dls;
    // Arguments start after the program and command words. A second song, --out or --dls without a
    // following value, or any other word starting with "--" is rejected with the usage text.
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--out" || a == "--dls") && i + 1 < argc) {
            (a == "--out" ? out : dls) = argv[++i];
        } else if (a.rfind("--", 0) != 0 && songPath.empty()) {
            songPath = a;
        } else {
            std::fprintf(stderr, "vantrel-song: analyze: unexpected argument %s\n%s", a.c_str(), AnalyzeUsage);
            return 2;
        }
    }
    if (songPath.empty() || out.empty()) {
        std::fprintf(stderr, "vantrel-song: analyze needs a song and --out DIR\n%s", AnalyzeUsage);
        return 2;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!readWholeFile(songPath, bytes, error)) return fail(error);
    const CompiledSong song = compileSong(std::string(bytes.begin(), bytes.end()));
    for (const Diagnostic& d : song.diagnostics) std::fprintf(stderr, "%s\n", formatDiagnostic(songPath, d).c_str());
    // Warnings alone still let the song render; only a song that is not ok stops here.
    if (!song.ok()) return 1;

    // Without --dls the bank stays unloaded and is still handed to the synthesizer.
    DlsSampleBank bank;
    if (!dls.empty() && !bank.loadSampleBank(dls.c_str())) {
        return fail(dls + ": sound bank rejected: " + bank.rejection());
    }
    SongView view;
    viewSong(song.patchBank, song.tracks, view);
    Synthesizer synthesizer(view.song, &bank);
    std::vector<double> samples;
    if (!renderOffline(synthesizer, song.lengthFrames, samples)) {
        return fail(std::string("the synthesizer rejected the patch bank: ") + synthesizer.patchBankError());
    }

    const std::vector<SectionAnalysis> sections = analyzeSections(samples);
    const std::string table = formatAnalysis(sections);
    const std::vector<uint8_t> png = capture::encodePng(plotAnalysis(sections));
    if (png.empty()) return fail("no memory to encode the plot");
    // An existing folder is accepted: the mkdir failure is ignored when stat shows a directory
    // already there.
    if (mkdir(out.c_str(), 0777) != 0) {
        struct stat info{};
        if (stat(out.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return fail("cannot make the folder " + out);
    }
    // The PNG is not written if the table fails, and `error` holds whichever failure came first.
    if (!writeFileAtomically(out + "/analysis.txt", table.data(), table.size(), error) ||
        !writeFileAtomically(out + "/analysis.png", png.data(), png.size(), error)) {
        return fail(error);
    }
    std::fputs(table.c_str(), stdout);
    std::printf("wrote %s/analysis.txt and %s/analysis.png\n", out.c_str(), out.c_str());
    return 0;
}

}  // namespace vantrel::song

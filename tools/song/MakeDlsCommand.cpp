// vantrel-song make-dls SOUNDFONT --out FILE.dls: a General MIDI sound bank from a SoundFont.
#include "tools/song/CommandLine.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/DlsSampleBank.h"
#include "tools/song/DlsWriter.h"
#include "tools/song/GeneralMidiConversion.h"
#include "tools/song/SoundFontReader.h"
#include "tools/song/ToolFiles.h"

namespace vantrel::song {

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

}  // namespace vantrel::song

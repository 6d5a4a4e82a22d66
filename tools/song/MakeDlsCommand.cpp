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
    const size_t instrumentsWritten = dls.instruments.size();
    std::vector<uint8_t> file = dlsFileBytes(dls);
    dls.waves = {};  // their bytes are in `file` now: the peak stays at twice the bank
    const size_t fileSize = file.size();

    // What the production will read back: the bank must load whole, every instrument in
    // place. It is written beside the output first and read back from there, index only,
    // so the check holds no second copy; only a bank that passes takes the output's name.
    std::string unchecked;
    if (!writeTemporaryBeside(*out, file.data(), file.size(), unchecked, error)) {
        std::fprintf(stderr, "vantrel-song: %s\n", error.c_str());
        return 1;
    }
    file = {};
    DlsSampleBank check;
    const bool loads = check.loadSampleBank(unchecked.c_str(), DlsSampleBank::Waves::IndexOnly);
    if (!loads || check.instrumentCount() != static_cast<int>(instrumentsWritten) || !check.findings().empty()) {
        std::fprintf(stderr, "vantrel-song: the written bank does not load back: %s%s\n", check.rejection(),
                     check.findings().empty() ? "" : check.findings()[0].c_str());
        std::remove(unchecked.c_str());
        return 1;
    }
    if (!renameIntoPlace(unchecked, *out, error)) {
        std::fprintf(stderr, "vantrel-song: %s\n", error.c_str());
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::printf("source      %s%s%s\n", source.c_str(), font.name.empty() ? "" : ": ", font.name.c_str());
    std::printf("instruments %zu (%d of 128 programs, %s)\n", instrumentsWritten, stats.programs,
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
    std::printf("wrote       %s (%zu bytes)\n", out->c_str(), fileSize);
    return 0;
}

}  // namespace vantrel::song

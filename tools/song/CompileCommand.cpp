// vantrel-song compile SOURCE: the song as C++ source and as a patch bank file.
#include "tools/song/CommandLine.h"

#include <string>

#include "tools/song/EmbeddedSongWriter.h"
#include "tools/song/SongCompiler.h"

namespace vantrel::song {

// Both outputs are optional: with neither --cpp nor --patch-bank the command only compiles and
// reports. --header and --function are read only with --cpp, defaulting to
// data/song/EmbeddedSong.h and embeddedSong. The C++ file is written before the patch bank, so a
// failed bank write can leave the C++ file in place.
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

}  // namespace vantrel::song

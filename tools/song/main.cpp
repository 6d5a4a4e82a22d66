// vantrel-song: compiles song sources, renders songs offline to WAV files, inspects
// General MIDI sound banks and makes one from a General MIDI SoundFont. Each command
// lives in the file named after it.
#include <cstdio>
#include <string>

#include "tools/song/AnalyzeCommand.h"
#include "tools/song/CommandLine.h"

namespace vantrel::song {

namespace {

// Shared by error reports, which send it to stderr after the problem, and by the help command,
// which prints it alone to stdout.
constexpr const char* Usage =
    "usage: vantrel-song compile SOURCE [--cpp FILE.cpp] [--header NAME.h] [--function NAME] [--patch-bank FILE]\n"
    "       vantrel-song render (--song SOURCE | --patch-bank FILE --score SOURCE) --out FILE.wav\n"
    "                           [--frames N] [--dls FILE] [--pcm16]\n"
    "       vantrel-song dls-info FILE\n"
    "       vantrel-song make-dls SOUNDFONT.sf2 --out FILE.dls\n"
    "           refuses a SoundFont whose presets weigh more zone pairs and keys than 4,194,304\n"
    "           plus 256 per zone in the file (about 38 million at most, under a second);\n"
    "           a bank holds at most 512 waves and 1 GiB of samples, and making one takes\n"
    "           about twice its size in memory\n"
    "       vantrel-song analyze SONG --out DIR [--dls FILE]\n";

}  // namespace

// Prints the problem line first, then the whole usage text, and returns exit status 2 for every
// bad invocation.
int usage(const char* problem) {
    std::fprintf(stderr, "vantrel-song: %s\n%s", problem, Usage);
    return 2;
}

}  // namespace vantrel::song

int main(int argc, char** argv) {
    using namespace vantrel::song;
    // With no command there is nothing to dispatch, so this counts as a usage error rather than a
    // request for help.
    if (argc < 2) return usage("no command given");
    const std::string command = argv[1];
    // Each command receives the full argc and argv, with argv[1] still holding the command name.
    if (command == "compile") return compileCommand(argc, argv);
    if (command == "render") return renderCommand(argc, argv);
    if (command == "dls-info") return dlsInfoCommand(argc, argv);
    if (command == "make-dls") return makeDlsCommand(argc, argv);
    if (command == "analyze") return analyzeCommand(argc, argv);
    // Help goes to stdout and returns 0, unlike the usage errors.
    if (command == "--help" || command == "help") {
        std::printf("%s", Usage);
        return 0;
    }
    // The temporary string lives until the end of the full expression, so its c_str pointer stays
    // valid for the whole usage call.
    return usage(("unknown command '" + command + "'").c_str());
}

/*
 * Parses the director's command line into DirectorOptions. Defaults are filled in first, then each
 * option overrides its field, so a repeated option keeps its last value.
 */
#include "tools/director/DirectorOptions.h"

#include <cstdlib>

#include "audio/SampleBankPath.h"
#include "tools/capture/CaptureRequest.h"

namespace vantrel::director {

const char* const DirectorUsage =
    "usage: vantrel-director [--project FILE.vproj] [--song FILE.song] [--shaders DIR] [--size WxH]\n"
    "                        [--dls FILE] [--beat B] [--play]\n"
    "  --project   the project source (default data/project/Production.vproj)\n"
    "  --song      the song source (default data/song/heartwood.song)\n"
    "  --shaders   the folder of GLSL pieces (default shaders/)\n"
    "  --size      picture size, both even (default 1920x810, the production's)\n"
    "  --dls       the General MIDI bank (default gm.dls beside the executable)\n"
    "  --beat      where to start (default 0); --play starts playing\n";

bool parseDirectorOptions(int argc, char** argv, const std::string& sourceRoot, DirectorOptions& options,
                          std::string& problem) {
    // Filled before the loop so any file not given on the command line keeps its default.
    options.files = {sourceRoot + "/data/project/Production.vproj", sourceRoot + "/data/song/heartwood.song",
                     sourceRoot + "/shaders", sampleBankPath()};
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // --play is the only flag without a value.
        if (option == "--play") {
            options.play = true;
            continue;
        }
        const bool takesValue = option == "--project" || option == "--song" || option == "--shaders" ||
                                option == "--dls" || option == "--size" || option == "--beat";
        if (!takesValue) {
            problem = "unknown argument " + option;
            return false;
        }
        // A value option as the last argument has nothing to read.
        if (i + 1 >= argc) {
            problem = option + " wants a value";
            return false;
        }
        // The pre-increment consumes the value so the loop skips it.
        const std::string value = argv[++i];
        if (option == "--project") {
            options.files.project = value;
        } else if (option == "--song") {
            options.files.song = value;
        } else if (option == "--shaders") {
            options.files.shaders = value;
        } else if (option == "--dls") {
            options.files.sampleBank = value;
        } else if (option == "--size") {
            if (!capture::parsePictureSize(value, options.width, options.height, problem)) return false;
        } else if (option == "--beat") {
            char* end = nullptr;
            options.startBeat = std::strtod(value.c_str(), &end);
            // The whole string must be a number: "4.5" is taken, while "4x" leaves end at 'x' and
            // "" leaves end at the start, so both are refused, as are negative beats.
            if (end == value.c_str() || *end != 0 || options.startBeat < 0) {
                problem = "--beat wants a beat (0 or more), not " + value;
                return false;
            }
        }
    }
    // Unknown arguments and options missing their value have already returned false, so reaching
    // here means every argument was consumed.
    return true;
}

}  // namespace vantrel::director

#pragma once
#include <cstdint>
#include <string>

#include "tools/director/DirectorSession.h"

namespace vantrel::director {

// What the command line asks for.
struct DirectorOptions {
    DirectorFiles files;
    int32_t width = 1920;  // the production's picture
    int32_t height = 810;
    double startBeat = 0;
    bool play = false;  // start playing rather than paused
};

// `--project FILE.vproj --song FILE.song --shaders DIR --size WxH --dls FILE --beat B
// --play`; every file defaults to the repository's own (`sourceRoot`) and the bank to
// the one beside the executable. False with the problem on a wrong argument.
bool parseDirectorOptions(int argc, char** argv, const std::string& sourceRoot, DirectorOptions& options,
                          std::string& problem);

extern const char* const DirectorUsage;

}  // namespace vantrel::director

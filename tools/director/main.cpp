// vantrel-director: the production played from its sources, reloaded as they are saved.
#include <cstdio>
#include <string>

#include "tools/director/DirectorOptions.h"
#include "tools/director/DirectorWindow.h"

int main(int argc, char** argv) {
    using namespace vantrel::director;
    DirectorOptions options;
    std::string problem;
    if (!parseDirectorOptions(argc, argv, VANTREL_SOURCE_DIR, options, problem)) {
        std::fprintf(stderr, "vantrel-director: %s\n%s", problem.c_str(), DirectorUsage);
        return DirectorUsageError;
    }
    return runDirectorWindow(options);
}

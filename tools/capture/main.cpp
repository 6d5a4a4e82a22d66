// vantrel-capture: renders the production offline, deterministically, to a video, a
// folder of PNG frames with the sound, or a contact sheet. `--preview FOLDER` renders
// the preview the Linux production runs this tool for when it has no display.
#include <cstdio>
#include <cstring>

#include "tools/capture/Capture.h"
#include "tools/capture/CaptionReport.h"
#include "tools/capture/Preview.h"

int main(int argc, char** argv) {
    using namespace vantrel::capture;
    if (argc == 3 && std::strcmp(argv[1], "--preview") == 0) return renderPreview(argv[2], "vantrel");
    if (argc >= 2 && std::strcmp(argv[1], "--caption-report") == 0) {
        return runCaptionReport(argc, argv, "vantrel-capture");
    }
    CaptureRequest request;
    std::string problem;
    if (!parseCaptureArguments(argc, argv, request, problem)) {
        if (problem.empty()) {
            std::fputs(CaptureUsage, stdout);
            return CaptureDone;
        }
        std::fprintf(stderr, "vantrel-capture: %s\n%s", problem.c_str(), CaptureUsage);
        return CaptureUsageError;
    }
    return runCapture(request, "vantrel-capture");
}

// vantrel-capture: renders the production offline, deterministically, to a video, a
// folder of PNG frames with the sound, or a contact sheet.
#include <cstdio>

#include "tools/capture/Capture.h"

int main(int argc, char** argv) {
    using namespace vantrel::capture;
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

/*
 * Sets up and runs a fixed small capture request. It creates the output folder and asks for a
 * 16-beat video plus a contact sheet, falling back to a PNG-frames folder when ffmpeg is missing.
 * It prints the resulting paths only when the capture succeeds.
 */
#include "tools/capture/Preview.h"

#include <cstdio>
#include <filesystem>

#include "tools/capture/Capture.h"
#include "tools/capture/VideoEncoder.h"

namespace vantrel::capture {
namespace {

// A quarter of the picture's width and height at 30 frames per second.
constexpr int32_t PreviewWidth = 480;
// A quarter of 810 rounded down; 480 is a quarter of 1920.
constexpr int32_t PreviewHeight = 202;
constexpr int64_t PreviewFps = 30;
// 16 beats (8.2 s) from the middle of the production.
constexpr double PreviewFrom = 128;
constexpr double PreviewTo = 144;
constexpr int32_t PreviewSheetFrames = 12;

}  // namespace

int renderPreview(const std::string& folder, const char* program) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "%s: cannot create %s: %s\n", program, folder.c_str(), ec.message().c_str());
        return CaptureFailed;
    }
    const fs::path base = fs::absolute(folder, ec);

    CaptureRequest request;
    request.settings.width = PreviewWidth;
    request.settings.height = PreviewHeight;
    request.settings.rate = {PreviewFps, 1};
    request.from = PreviewFrom;
    request.to = PreviewTo;
    request.contactSheet = (base / "contact-sheet.png").string();
    request.sheetFrames = PreviewSheetFrames;
    request.sheetOverWholeProduction = true;
    // The choice rests on ffmpeg being on PATH at this moment; it decides whether `out` names a
    // video file or a frames folder.
    if (!VideoEncoder::findFfmpeg().empty()) {
        request.out = (base / "preview.mp4").string();
    } else {
        // Without ffmpeg the frames and the sound go to a folder, replacing an earlier one.
        request.out = (base / "preview-frames").string();
        // Errors from removal are ignored, since a missing folder is the usual case.
        fs::remove_all(request.out, ec);
        std::fprintf(stderr, "%s: ffmpeg is not installed: writing PNG frames and audio.wav instead of a video\n",
                     program);
    }
    std::fprintf(stderr, "%s: rendering a preview at %dx%d: a contact sheet and beats %g to %g as a video\n", program,
                 PreviewWidth, PreviewHeight, PreviewFrom, PreviewTo);
    const int result = runCapture(request, program);
    // A failed capture passes its exit code through and prints no paths.
    if (result != CaptureDone) return result;
    std::printf("\nPreview of the production:\n  contact sheet  %s\n  video          %s\n",
                request.contactSheet.c_str(), request.out.c_str());
    std::printf("Full size: ./build/vantrel-capture --out vantrel.mp4   (1920x810, 60 frames/s, all 273 beats)\n");
    return CaptureDone;
}

}  // namespace vantrel::capture

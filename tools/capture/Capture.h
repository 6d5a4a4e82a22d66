#pragma once
#include "tools/capture/CaptureRequest.h"

namespace vantrel::capture {

// Exit codes of a capture.
constexpr int CaptureDone = 0;
constexpr int CaptureFailed = 1;  // no OpenGL, no ffmpeg, an unwritable output, ...
constexpr int CaptureUsageError = 2;

// Runs one capture: checks and prepares the outputs, starts the production headless,
// renders the song and the frames, and puts the outputs in place only when all of them
// are complete. Messages start with `program`; progress goes to standard error and the
// summary to standard output.
int runCapture(const CaptureRequest& request, const char* program);

}  // namespace vantrel::capture

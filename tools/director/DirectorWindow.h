#pragma once
#include "tools/director/DirectorOptions.h"

namespace vantrel::director {

// Exit codes of the director.
constexpr int DirectorDone = 0;
constexpr int DirectorFailed = 1;  // no window, no OpenGL 4.3, a source wrong at start
constexpr int DirectorUsageError = 2;

// The director's window: opens it, starts the session and runs until Escape or the
// window is closed. The picture is the graph's output letterboxed above a timeline strip;
// the panels (transport, timings, errors, node inspector) are drawn over it.
int runDirectorWindow(const DirectorOptions& options);

}  // namespace vantrel::director

/*
 * Reports capture progress. frameDone counts frames and prints at most every quarter second on a
 * terminal or every ten seconds elsewhere, always printing on the last frame; finish ends the
 * line.
 */
#include "tools/capture/Progress.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace vantrel::capture {

const char* formatDuration(double seconds, char* text, int size) {
    // Negative times show as 0:00; 3725 seconds print as 1:02:05, 125 as 2:05.
    const long s = std::lround(std::max(seconds, 0.0));
    if (s >= 3600) {
        std::snprintf(text, size_t(size), "%ld:%02ld:%02ld", s / 3600, (s / 60) % 60, s % 60);
    } else {
        std::snprintf(text, size_t(size), "%ld:%02ld", s / 60, s % 60);
    }
    return text;
}

Progress::Progress(int64_t totalFrames, std::FILE* out)
    : total_(totalFrames), out_(out), terminal_(isatty(fileno(out)) != 0) {
    start_ = lastPrint_ = std::chrono::steady_clock::now();
}

double Progress::elapsedSeconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void Progress::frameDone() {
    ++done_;
    const auto now = std::chrono::steady_clock::now();
    const double sincePrint = std::chrono::duration<double>(now - lastPrint_).count();
    if (sincePrint >= (terminal_ ? 0.25 : 10.0) || done_ == total_) {
        lastPrint_ = now;
        print();
    }
}

void Progress::finish() {
    if (terminal_) std::fputc('\n', out_);
    std::fflush(out_);
}

void Progress::print() {
    const double elapsed = elapsedSeconds();
    // With no elapsed time or no frames done the rate is 0 and the time left is shown as "?".
    const double perSecond = elapsed > 0 ? double(done_) / elapsed : 0;
    char left[32];
    if (perSecond > 0) {
        formatDuration(double(total_ - done_) / perSecond, left, sizeof left);
    } else {
        std::snprintf(left, sizeof left, "?");
    }
    // On a terminal the line starts with a carriage return and ends with spaces that blank a
    // longer earlier line; a total of 0 reads as 100%.
    std::fprintf(out_, "%sframe %lld/%lld (%.1f%%)  %.2f frames/s  %s left%s", terminal_ ? "\r" : "",
                 static_cast<long long>(done_), static_cast<long long>(total_),
                 total_ > 0 ? 100.0 * double(done_) / double(total_) : 100.0, perSecond, left,
                 terminal_ ? "   " : "\n");
    std::fflush(out_);
}

}  // namespace vantrel::capture

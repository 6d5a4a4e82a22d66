/*
 * Declares the caption report mode's entry point and its usage text. runCaptionReport prints the
 * text to stdout for --help, and to stderr after the message for a bad option.
 */
#pragma once

namespace vantrel::capture {

// Ends with a newline so it can follow the error line directly in one fprintf.
constexpr const char* CaptionReportUsage =
    "usage: vantrel-capture --caption-report [--size WxH] [--moments N] [--caption K] [--save FOLDER] [--dls FILE]\n"
    "For each caption of the production, renders frames while it is fully shown (on the\n"
    "picture at its full colour) once with and once without the captions, and prints the\n"
    "contrast ratio (L1 + 0.05) / (L2 + 0.05) of its letters against the picture behind them.\n"
    "  --size WxH       picture size, both even (default 1920x810)\n"
    "  --moments N      moments measured per caption, spread over its full time (default 1);\n"
    "                   the lowest ratio is reported\n"
    "  --caption K      only caption K (0 is the first shown)\n"
    "  --save FOLDER    also write each moment's two frames as PNG files there\n"
    "  --dls FILE       General MIDI sound bank (default gm.dls beside the executable)\n";

// `vantrel-capture --caption-report ...`: argv[1] is "--caption-report". Returns the
// capture's exit codes (2 for a usage error).
int runCaptionReport(int argc, char** argv, const char* program);

}  // namespace vantrel::capture

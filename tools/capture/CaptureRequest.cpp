/*
 * Turns the capture tool's command line into a CaptureRequest and rejects anything it cannot use,
 * with a message for the user. parseCaptureArguments walks the arguments as option-value pairs. It
 * hands --size to parsePictureSize and --fps to parseFrameRate, then checks the combinations once
 * every argument is read. The small helpers accept only plain digits and finite, non-negative
 * beats.
 */
#include "tools/capture/CaptureRequest.h"

#include <cmath>
#include <cstdlib>

namespace vantrel::capture {
namespace {

bool parseInteger(const std::string& text, int32_t& value) {
    // At most six digits keeps the value below a million, so it cannot overflow int32_t; signs,
    // spaces and an empty string are refused.
    if (text.empty() || text.size() > 6) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

bool parseBeat(const std::string& text, double& beat) {
    if (text.empty()) return false;
    char* end = nullptr;
    beat = std::strtod(text.c_str(), &end);
    // The whole text must be the number: "4x" leaves end on 'x' and is refused, and inf, nan and
    // negative beats fail the other checks.
    return *end == 0 && std::isfinite(beat) && beat >= 0;
}

}  // namespace

bool parsePictureSize(const std::string& text, int32_t& width, int32_t& height, std::string& problem) {
    // Splits at the first 'x': "1920x" and "x810" fail because one side is empty.
    const size_t x = text.find('x');
    if (x == std::string::npos || !parseInteger(text.substr(0, x), width) || !parseInteger(text.substr(x + 1), height)) {
        problem = "--size " + text + ": give the picture size as WIDTHxHEIGHT, such as 1920x810";
        return false;
    }
    if (width < MinWidth || width > MaxWidth || height < MinHeight || height > MaxHeight) {
        problem = "--size " + text + " is out of range: from " + std::to_string(MinWidth) + "x" +
                  std::to_string(MinHeight) + " to " + std::to_string(MaxWidth) + "x" + std::to_string(MaxHeight);
        return false;
    }
    // The suggestion rounds each odd side up: 1921x810 suggests 1922x810.
    if (width % 2 != 0 || height % 2 != 0) {
        problem = "--size " + text + ": width and height must be even (H.264 video in yuv420p needs even sizes); try " +
                  std::to_string(width + width % 2) + "x" + std::to_string(height + height % 2);
        return false;
    }
    return true;
}

bool parseCaptureArguments(int argc, char** argv, CaptureRequest& request, std::string& problem) {
    bool sawFrames = false, sawFrom = false, sawTo = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            // An empty problem marks a request for help rather than an error.
            problem = "";
            return false;
        }
        if (option.rfind("--", 0) != 0) {
            problem = "unexpected argument " + option;
            return false;
        }
        // Every option takes a value, so an option in last place is a usage error.
        if (i + 1 >= argc) {
            problem = "option " + option + " needs a value";
            return false;
        }
        const std::string value = argv[++i];
        // A repeated option keeps the last value given.
        if (option == "--out") {
            request.out = value;
        } else if (option == "--contact-sheet") {
            request.contactSheet = value;
        } else if (option == "--frames") {
            sawFrames = true;
            if (!parseInteger(value, request.sheetFrames) || request.sheetFrames < 1 ||
                request.sheetFrames > MaxSheetFrames) {
                problem = "--frames " + value + ": give 1 to " + std::to_string(MaxSheetFrames) + " frames";
                return false;
            }
        } else if (option == "--size") {
            if (!parsePictureSize(value, request.settings.width, request.settings.height, problem)) return false;
        } else if (option == "--fps") {
            if (!parseFrameRate(value, request.settings.rate, problem)) {
                problem = "--fps: " + problem;
                return false;
            }
        } else if (option == "--from" || option == "--to") {
            double beat = 0;
            if (!parseBeat(value, beat)) {
                problem = option + " " + value + ": give a beat number, 0 or more";
                return false;
            }
            (option == "--from" ? request.from : request.to) = beat;
            (option == "--from" ? sawFrom : sawTo) = true;
        } else if (option == "--dls") {
            request.settings.sampleBankFile = value;
        } else {
            problem = "unknown option " + option;
            return false;
        }
    }
    // These checks wait until all arguments are read, because the options may come in any order.
    if (request.out.empty() && request.contactSheet.empty()) {
        problem = "nothing to write: give --out FILE.mp4|FOLDER and/or --contact-sheet FILE.png";
        return false;
    }
    if (sawFrames && request.contactSheet.empty()) {
        problem = "--frames is the number of frames on a contact sheet: give --contact-sheet FILE.png too";
        return false;
    }
    // Beats are compared only when both are given; a missing --to stays below 0, which the request
    // takes as the project's end.
    if (sawFrom && sawTo && request.from >= request.to) {
        problem = "--from must be before --to";
        return false;
    }
    return true;
}

}  // namespace vantrel::capture

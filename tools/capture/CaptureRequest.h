#pragma once
#include <cstdint>
#include <string>

#include "tools/capture/CaptureSession.h"

namespace vantrel::capture {

// Everything one capture is asked to make.
struct CaptureRequest {
    CaptureSettings settings;
    // The range in beats: [from, to); `to` below 0 means the project's EndTime.
    double from = 0;
    double to = -1;
    std::string out;           // FILE.mp4 or a folder; empty for none
    std::string contactSheet;  // FILE.png; empty for none
    int32_t sheetFrames = 12;
    // The contact sheet spans the whole production, 0 to EndTime, whatever the video's
    // range (the preview); otherwise it spans the range above.
    bool sheetOverWholeProduction = false;
};

constexpr int32_t MinWidth = 16, MaxWidth = 7680;
constexpr int32_t MinHeight = 8, MaxHeight = 4320;
constexpr int32_t MaxSheetFrames = 100;

// Reads the command line into `request`. False with the problem (a usage error).
bool parseCaptureArguments(int argc, char** argv, CaptureRequest& request, std::string& problem);

// "WxH": both even and within MinWidth x MinHeight .. MaxWidth x MaxHeight.
bool parsePictureSize(const std::string& text, int32_t& width, int32_t& height, std::string& problem);

constexpr const char* CaptureUsage =
    "usage: vantrel-capture --out FILE.mp4|FOLDER [options]\n"
    "       vantrel-capture --contact-sheet FILE.png [--frames N] [options]\n"
    "       vantrel-capture --caption-report [--size WxH] ...  (--caption-report --help)\n"
    "Renders the production offline, frame by frame at exact song positions.\n"
    "  --out FILE.mp4          H.264 (yuv420p) + AAC video through ffmpeg\n"
    "  --out FOLDER            numbered PNG frames (frame-000000.png, ...) and audio.wav\n"
    "  --contact-sheet FILE.png  one picture of N frames spread evenly over the range\n"
    "  --frames N              frames on the contact sheet (default 12, at most 100)\n"
    "  --size WxH              picture size, both even (default 1920x810)\n"
    "  --fps F                 frames per second, an integer or N/D such as 30000/1001 (default 60)\n"
    "  --from BEAT --to BEAT   the part to capture (default 0 to the end, beat 273)\n"
    "  --dls FILE              General MIDI sound bank (default gm.dls beside the executable)\n";

}  // namespace vantrel::capture

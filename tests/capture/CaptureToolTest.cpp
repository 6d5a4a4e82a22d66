// vantrel-capture run as a program on the embedded production, at tiny sizes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "tests/capture/PngReader.h"

namespace vantrel::capture {
namespace {

namespace fs = std::filesystem;

struct ToolRun {
    // Stays -1 when the program did not end by exiting, such as when a signal ended it.
    int exitCode = -1;
    std::string out, err;
};

std::string readText(const fs::path& path) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs `program` with `arguments` under a five-minute time-out; `environment` entries
// (NAME=VALUE) are set for it.
ToolRun runProgram(const std::string& program, const std::vector<std::string>& arguments, const fs::path& folder,
                   const std::vector<std::string>& environment = {}) {
    // Dot names keep these files out of folderFiles; they are removed once read.
    const fs::path outFile = folder / ".stdout", errFile = folder / ".stderr";
    const pid_t pid = fork();
    // Child: redirect output, move into the folder, set the environment and replace itself with
    // timeout running the program.
    if (pid == 0) {
        std::freopen(outFile.c_str(), "w", stdout);
        std::freopen(errFile.c_str(), "w", stderr);
        // _exit in the child avoids running the test process's exit handlers and flushing its
        // buffers twice; 126 marks a failed chdir.
        if (chdir(folder.c_str()) != 0) _exit(126);
        // Set after fork, so only the child's environment changes.
        for (const std::string& e : environment) putenv(strdup(e.c_str()));
        std::vector<std::string> all = {"timeout", "300", program};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        // The argv pointers point into `all`, which lives until execv replaces the process.
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv("/usr/bin/timeout", argv.data());
        // Reached only if execv failed.
        _exit(127);
    }
    int status = 0;
    // Waits for the child before reading its output files, so they are complete.
    waitpid(pid, &status, 0);
    ToolRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readText(outFile);
    run.err = readText(errFile);
    fs::remove(outFile);
    fs::remove(errFile);
    return run;
}

ToolRun capture(const std::vector<std::string>& arguments, const fs::path& folder,
                const std::vector<std::string>& environment = {}) {
    // Runs the capture tool at the path the build gives in VANTREL_CAPTURE_TOOL.
    return runProgram(VANTREL_CAPTURE_TOOL, arguments, folder, environment);
}

// Everything in a folder by relative path (hidden files excluded), with the bytes of
// each file; a folder maps to "<folder>".
std::map<std::string, std::vector<uint8_t>> folderFiles(const fs::path& folder) {
    // An ordered map, so two results compare equal only when they hold the same names with the
    // same bytes.
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        // Only the entry's own name is tested for a leading dot.
        if (entry.path().filename().string()[0] == '.') continue;
        if (entry.is_directory()) {
            // Folders get a marker entry, so an empty folder left behind still changes the result.
            files[name] = {'<', 'f', 'o', 'l', 'd', 'e', 'r', '>'};
        } else {
            files[name] = test::readFileBytes(entry.path().string());
        }
    }
    return files;
}

// The samples of a WAV file's data chunk.
std::vector<uint8_t> wavData(const std::vector<uint8_t>& wav) {
    // Skips the 12-byte RIFF header and then walks the chunks.
    size_t at = 12;
    while (at + 8 <= wav.size()) {
        // Chunk size as a little-endian 32-bit number.
        const uint32_t size = wav[at + 4] | wav[at + 5] << 8 | wav[at + 6] << 16 | uint32_t(wav[at + 7]) << 24;
        if (std::memcmp(&wav[at], "data", 4) == 0) return std::vector<uint8_t>(wav.begin() + long(at) + 8, wav.begin() + long(at + 8 + size));
        // RIFF pads chunks of odd size with one byte.
        at += 8 + size + (size & 1);
    }
    // No data chunk found: no samples.
    return {};
}

std::string frameName(int k) {
    char name[32];
    // Six-digit zero-padded numbers: frame 41 is frame-000041.png.
    std::snprintf(name, sizeof name, "frame-%06d.png", k);
    return name;
}

// Each test gets its own new temporary folder, removed after it; the whole-capture run is made
// once per suite and shared.
class CaptureTool : public ::testing::Test {
protected:
    // A whole capture from the start to beat 1.5 at 60 fps: frames 0..41 (735 k + 3528
    // stays below 33,923 up to k = 41), shared by the tests that compare against it.
    static void SetUpTestSuite() {
        // Runs once before the suite's first test; the run's result is kept for whole() to check.
        shared_ = new fs::path(makeFolder());
        wholeRun_ = new ToolRun(capture({"--size", "64x28", "--fps", "60", "--to", "1.5", "--out", "whole"}, *shared_));
    }
    static void TearDownTestSuite() {
        // Runs once after the last test of the suite and removes the shared capture.
        fs::remove_all(*shared_);
        delete shared_;
        delete wholeRun_;
    }

    // A fresh folder per test, so no test sees another's output.
    void SetUp() override { folder_ = makeFolder(); }
    void TearDown() override { fs::remove_all(folder_); }

    static fs::path makeFolder() {
        // mkdtemp rewrites the XXXXXX in place, so the name must be a writable array.
        char name[] = "/tmp/vantrel-capture-test.XXXXXX";
        return fs::path(mkdtemp(name));
    }
    static fs::path whole() {
        // Checked on each use, so every test that relies on the shared capture reports its failure
        // with the tool's stderr.
        EXPECT_EQ(wholeRun_->exitCode, 0) << wholeRun_->err;
        return *shared_ / "whole";
    }

    fs::path folder_;
    static fs::path* shared_;
    static ToolRun* wholeRun_;
};

// Set by SetUpTestSuite and freed by TearDownTestSuite.
fs::path* CaptureTool::shared_ = nullptr;
ToolRun* CaptureTool::wholeRun_ = nullptr;

TEST_F(CaptureTool, WholeCaptureHasEveryFrameOfItsRangeAndTheSound) {
    const auto files = folderFiles(whole());
    // 42 frames plus audio.wav; no other file is written to the folder.
    EXPECT_EQ(files.size(), 43u) << "42 frames and audio.wav";
    EXPECT_TRUE(files.count(frameName(0)) && files.count(frameName(41)) && !files.count(frameName(42)));
    // 42 frames at 60 fps are 42 x 735 = 30,870 song frames, 8 bytes each as float stereo.
    EXPECT_EQ(wavData(files.at("audio.wav")).size(), 30870u * 8);
    RgbImage picture;
    std::string error;
    // Frame 20 decodes as a PNG at the requested size.
    ASSERT_TRUE(test::decodePng(files.at(frameName(20)), picture, error)) << error;
    EXPECT_EQ(picture.width, 64);
    EXPECT_EQ(picture.height, 28);
    // The summary goes to stdout and progress to stderr.
    EXPECT_NE(wholeRun_->out.find("s per frame"), std::string::npos) << "a summary: " << wholeRun_->out;
    EXPECT_NE(wholeRun_->err.find("frames/s"), std::string::npos) << "a progress line: " << wholeRun_->err;
}

TEST_F(CaptureTool, RangeCaptureEqualsTheSameFramesOfTheWholeCapture) {
    // Beat 1 starts at frame 26 (735 x 26 + 3528 = 22,638 >= 22,615.4): frames 26..41,
    // rendered after the two set-up frames and four warm-up frames 22..25.
    const ToolRun run = capture({"--size", "64x28", "--fps", "60", "--from", "1", "--to", "1.5", "--out", "part"}, folder_);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Two set-up frames and four warm-up frames were rendered without being written.
    EXPECT_NE(run.out.find("6 warm-up"), std::string::npos) << "frames 0, 1 and 22..25: " << run.out;
    const auto part = folderFiles(folder_ / "part");
    const auto all = folderFiles(whole());
    EXPECT_EQ(part.size(), 17u) << "16 frames and audio.wav";
    for (int k = 26; k <= 41; ++k) {
        ASSERT_TRUE(part.count(frameName(k))) << frameName(k);
        // Byte-for-byte equal PNGs: the warm-up frames give the same state the whole capture had
        // reached.
        EXPECT_TRUE(part.at(frameName(k)) == all.at(frameName(k))) << frameName(k) << " differs from the whole capture's";
    }
    // Its sound is the whole capture's from song frame 26 x 735 = 19,110 on.
    const std::vector<uint8_t> partSound = wavData(part.at("audio.wav"));
    const std::vector<uint8_t> wholeSound = wavData(all.at("audio.wav"));
    // Frames 26 to 41 are 16 x 735 = 11,760 song frames of 8 bytes: 94,080 bytes.
    ASSERT_EQ(partSound.size(), (30870u - 19110u) * 8);
    // The whole capture's data from byte 19,110 x 8 = 152,880 on.
    EXPECT_TRUE(std::equal(partSound.begin(), partSound.end(), wholeSound.begin() + 19110 * 8));
}

// A range job as a farm runs it: render-range.sh with this build's vantrel-capture.
ToolRun renderRange(const std::string& from, const std::string& to, const std::string& out, const fs::path& folder) {
    // Runs render-range.sh with /bin/sh, pointing it at this build's folder.
    return runProgram("/bin/sh",
                      {VANTREL_RENDER_RANGE, "--build", VANTREL_BUILD_DIR, "--size", "64x28", "--fps", "60", "--from",
                       from, "--to", to, "--out", out},
                      folder);
}

TEST_F(CaptureTool, TwoRangesJoinIntoTheWholeCapture) {
    // Beats 0 to 0.75 and 0.75 to 1.5, as two machines would render them.
    for (const char* part : {"0", "0.75"}) {
        // The part starting at 0 ends at 0.75, the other at 1.5, so the two meet without a gap or
        // an overlap.
        const std::string to = std::string(part) == "0" ? "0.75" : "1.5";
        const ToolRun run = renderRange(part, to, std::string("part-") + part, folder_);
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
    // Given in either order, the parts are joined by their frame numbers.
    const ToolRun joined = runProgram("/bin/sh", {VANTREL_JOIN_RANGES, "--out", "joined", "part-0.75", "part-0"}, folder_);
    ASSERT_EQ(joined.exitCode, 0) << joined.err;
    const auto files = folderFiles(folder_ / "joined");
    const auto all = folderFiles(whole());
    // The join must add no files and lose none.
    ASSERT_EQ(files.size(), all.size()) << "42 frames and audio.wav";
    for (int k = 0; k <= 41; ++k) {
        ASSERT_TRUE(files.count(frameName(k))) << frameName(k);
        EXPECT_TRUE(files.at(frameName(k)) == all.at(frameName(k))) << frameName(k);
    }
    // The joined sound must equal the whole capture's exactly, not just in length.
    EXPECT_TRUE(files.at("audio.wav") == all.at("audio.wav")) << "the whole capture's audio.wav, byte for byte";

    // Encoded once from the parts: every frame, at the parts' rate.
    const ToolRun encoded =
        runProgram("/bin/sh", {VANTREL_JOIN_RANGES, "--out", "joined.mp4", "--fps", "60", "part-0", "part-0.75"}, folder_);
    ASSERT_EQ(encoded.exitCode, 0) << encoded.err;
    // ffprobe with -count_frames decodes the video, so nb_read_frames is the real number of
    // frames.
    const ToolRun probe = runProgram("/usr/bin/ffprobe",
                                     {"-v", "error", "-count_frames", "-show_entries",
                                      "stream=codec_name,r_frame_rate,nb_read_frames", "-of",
                                      "default=noprint_wrappers=1", "joined.mp4"},
                                     folder_);
    ASSERT_EQ(probe.exitCode, 0) << probe.err;
    // 42 frames means both parts went into the video.
    for (const char* expected : {"codec_name=h264", "r_frame_rate=60/1", "nb_read_frames=42", "codec_name=aac"}) {
        EXPECT_NE(probe.out.find(expected), std::string::npos) << expected << " in\n" << probe.out;
    }

    // Ranges that overlap do not join: beat 0.5 starts at frame 11 (735 x 11 + 3528 >=
    // 11,307.7) and beat 0.75 at frame 19, so frames 11 to 18 would be there twice.
    ASSERT_EQ(renderRange("0.5", "1.5", "overlap", folder_).exitCode, 0);
    const ToolRun overlapping =
        runProgram("/bin/sh", {VANTREL_JOIN_RANGES, "--out", "twice", "part-0", "overlap"}, folder_);
    // Overlapping ranges must fail rather than silently keep one copy.
    EXPECT_NE(overlapping.exitCode, 0);
    EXPECT_NE(overlapping.err.find("frames 11 to 18 are repeated"), std::string::npos) << overlapping.err;
    // A plain capture folder is no finished range: it has no manifest to check.
    const ToolRun unchecked =
        runProgram("/bin/sh", {VANTREL_JOIN_RANGES, "--out", "twice", whole().string()}, folder_);
    // A folder from a plain capture has no manifest, so joining it is refused.
    EXPECT_NE(unchecked.exitCode, 0);
    EXPECT_NE(unchecked.err.find("no manifest.txt"), std::string::npos) << unchecked.err;
    // A failed join leaves neither its output nor its .partial folder.
    EXPECT_FALSE(fs::exists(folder_ / "twice")) << "nothing left behind";
    EXPECT_FALSE(fs::exists(folder_ / "twice.partial"));
}

TEST_F(CaptureTool, SameArgumentsGiveByteIdenticalFramesAndSound) {
    // A fractional rate of about 29.97 fps over one beat.
    const std::vector<std::string> arguments = {"--size", "64x28", "--fps", "30000/1001", "--from", "2", "--to", "3"};
    auto first = arguments, second = arguments;
    // The trailing slash still makes a folder named first.
    first.insert(first.end(), {"--out", "first/"});  // a folder named with its slash
    second.insert(second.end(), {"--out", "second"});
    ASSERT_EQ(capture(first, folder_).exitCode, 0);
    ASSERT_EQ(capture(second, folder_).exitCode, 0);
    const auto a = folderFiles(folder_ / "first"), b = folderFiles(folder_ / "second");
    // Enough files that the comparison covers many frames and the sound.
    EXPECT_GT(a.size(), 10u);
    // Names and bytes of every file must match.
    EXPECT_TRUE(a == b) << "two captures with the same arguments differ";
}

TEST_F(CaptureTool, SoundEqualsTheSongToolsRenderSampleForSample) {
    // 1 fps to beat 12: frames 0..6 (44,100 k + 3528 < 271,385), so 7 s of sound: the
    // song's opening chords.
    std::vector<std::string> captureArguments = {"--size", "16x8", "--fps", "1", "--to", "12", "--out", "sound"};
    // 308,700 song frames are 7 x 44,100, the 7 s the capture's seven frames at 1 fps span.
    std::vector<std::string> songArguments = {"render", "--song", VANTREL_SONG_SOURCE, "--frames", "308700", "--out", "song.wav"};
    // Both read the same General MIDI bank: the one beside vantrel-capture, if there is one.
    const fs::path bank = fs::path(VANTREL_CAPTURE_TOOL).parent_path() / "gm.dls";
    if (fs::exists(bank)) {
        captureArguments.insert(captureArguments.end(), {"--dls", bank.string()});
        songArguments.insert(songArguments.end(), {"--dls", bank.string()});
    }
    const ToolRun captured = capture(captureArguments, folder_);
    ASSERT_EQ(captured.exitCode, 0) << captured.err;
    const ToolRun rendered = runProgram(VANTREL_SONG_TOOL, songArguments, folder_);
    ASSERT_EQ(rendered.exitCode, 0) << rendered.err;

    const std::vector<uint8_t> ours = wavData(test::readFileBytes((folder_ / "sound" / "audio.wav").string()));
    const std::vector<uint8_t> theirs = wavData(test::readFileBytes((folder_ / "song.wav").string()));
    // 308,700 stereo frames of two 4-byte floats: 2,469,600 bytes.
    ASSERT_EQ(ours.size(), 308700u * 8);
    EXPECT_TRUE(ours == theirs) << "the capture's sound differs from vantrel-song's render";
    float peak = 0;
    // Reads each 4-byte float, left and right alike, to find the loudest sample.
    for (size_t i = 0; i + 4 <= ours.size(); i += 4) {
        float v;
        std::memcpy(&v, &ours[i], 4);
        peak = std::max(peak, std::fabs(v));
    }
    EXPECT_GT(peak, 0.05f) << "the compared sound holds music, not only silence";
}

TEST_F(CaptureTool, ContactSheetTilesAreTheWholeCapturesFramesWithTheirBeats) {
    // Four tiles over frames 0..41: the middles of four parts, 5, 15, 26 and 36, each
    // reached through warm-up frames rather than the frames between.
    const ToolRun run = capture({"--size", "64x28", "--fps", "60", "--to", "1.5", "--contact-sheet", "sheet.png",
                                 "--frames", "4"},
                                folder_);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    RgbImage sheet;
    std::string error;
    ASSERT_TRUE(test::decodePng(test::readFileBytes((folder_ / "sheet.png").string()), sheet, error)) << error;
    // Tiles of 64 x 28 with a 13-pixel label band (7-pixel font at scale 1, 3 above and
    // below), 8 pixels apart: three columns make 224 x 106, the closest to 16:9.
    ASSERT_EQ(sheet.width, 3 * 64 + 4 * 8);
    // 2 x (28 + 13) + 3 x 8 = 106 high: two rows of tile and label with three gaps.
    ASSERT_EQ(sheet.height, 2 * (28 + 13) + 3 * 8);
    const int frames[] = {5, 15, 26, 36};
    for (int i = 0; i < 4; ++i) {
        RgbImage frame;
        ASSERT_TRUE(test::decodePng(folderFiles(whole()).at(frameName(frames[i])), frame, error)) << error;
        // Columns are 72 apart (64 + 8) and rows 49 (28 + 13 + 8): tile 3 starts at (8, 57).
        const int x0 = 8 + (i % 3) * 72, y0 = 8 + (i / 3) * 49;
        bool same = true;
        for (int y = 0; y < 28; ++y) {
            // Compares each 64-pixel row, 3 bytes a pixel, with the frame from the whole capture.
            same = same && std::memcmp(sheet.at(x0, y0 + y), frame.at(0, y), 64 * 3) == 0;
        }
        EXPECT_TRUE(same) << "tile " << i << " is not frame " << frames[i];
        // The label band holds light text on the dark band.
        int lit = 0;
        for (int y = y0 + 28; y < y0 + 41; ++y) {
            // Counts pixels of the 13-row label band whose red value is above 128.
            for (int x = x0; x < x0 + 64; ++x) lit += sheet.at(x, y)[0] > 128 ? 1 : 0;
        }
        EXPECT_GT(lit, 20) << "tile " << i << " has no label";
    }
}

TEST_F(CaptureTool, VideoIsH264AndAacAtTheExactFrameRate) {
    // 29.97 fps from beat 10 to beat 12: frames 152..182 (frame 151 starts at 225,720,
    // before beat 10 at 226,153.8; frame 183 at 272,807, after beat 12 at 271,384.6).
    const ToolRun run = capture({"--size", "64x28", "--fps", "30000/1001", "--from", "10", "--to", "12", "--out", "clip.mp4"},
                                folder_);
    // 31 frames, 152 to 182, is the count ffprobe must report.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const ToolRun probe = runProgram("/usr/bin/ffprobe",
                                     {"-v", "error", "-count_frames", "-show_entries",
                                      "stream=codec_name,pix_fmt,width,height,r_frame_rate,nb_read_frames,sample_rate,channels",
                                      "-of", "default=noprint_wrappers=1", "clip.mp4"},
                                     folder_);
    ASSERT_EQ(probe.exitCode, 0) << probe.err;
    for (const char* expected : {"codec_name=h264", "pix_fmt=yuv420p", "width=64", "height=28", "r_frame_rate=30000/1001",
                                 "nb_read_frames=31", "codec_name=aac", "sample_rate=44100", "channels=2"}) {
        EXPECT_NE(probe.out.find(expected), std::string::npos) << expected << " in\n" << probe.out;
    }
    // Only clip.mp4 is left after a successful video capture.
    EXPECT_EQ(folderFiles(folder_).size(), 1u) << "only clip.mp4: no partial or sound file left";
}

TEST_F(CaptureTool, InterruptedCaptureRemovesWhatItHadWritten) {
    // The whole production takes far longer than a second (its song alone several); Ctrl-C
    // arrives while the song or the frames are being rendered.
    const pid_t pid = fork();
    if (pid == 0) {
        // Stdout is discarded; stderr goes to a hidden file the test reads after the child ends.
        std::freopen("/dev/null", "w", stdout);
        std::freopen((folder_ / ".stderr").c_str(), "w", stderr);
        if (chdir(folder_.c_str()) != 0) _exit(126);
        // Started without the timeout wrapper, so the loop below sets its own limit.
        execl(VANTREL_CAPTURE_TOOL, VANTREL_CAPTURE_TOOL, "--size", "64x28", "--out", "frames", "--contact-sheet",
              "sheet.png", static_cast<char*>(nullptr));
        _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // After one second the capture is busy, so the interrupt lands mid-render.
    kill(pid, SIGINT);
    int status = 0;
    // Polls every 100 ms without blocking; 1200 polls are two minutes.
    for (int waited = 0; waitpid(pid, &status, WNOHANG) == 0; ++waited) {
        if (waited == 1200) {  // two minutes
            // Kills a capture that ignored the interrupt, so it does not outlive the test.
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            FAIL() << "the capture did not stop on Ctrl-C";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const std::string err = readText(folder_ / ".stderr");
    // Removed first, so the folder check below sees only what the capture left.
    fs::remove(folder_ / ".stderr");
    // The capture must catch the interrupt, clean up and exit on its own rather than be ended by
    // the signal.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal instead of cleaning up";
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(err.find("interrupted"), std::string::npos) << err;
    EXPECT_TRUE(folderFiles(folder_).empty()) << "no frames folder, partial folder or contact sheet left";
}

TEST_F(CaptureTool, FailuresSayWhyExitNonZeroAndLeaveNoOutput) {
    // Used as PATH, this folder gives no ffmpeg at all.
    fs::create_directory(folder_ / "nothing");  // a PATH without ffmpeg
    fs::create_directory(folder_ / "broken");   // an ffmpeg that fails at once
    {
        std::ofstream script(folder_ / "broken" / "ffmpeg");
        script << "#!/bin/sh\necho 'encoder refuses' >&2\nexit 3\n";
    }
    // Gives the owner read, write and execute, so the script can run.
    fs::permissions(folder_ / "broken" / "ffmpeg", fs::perms::owner_all);
    // A non-empty folder and an existing video that failed runs must leave as they are.
    fs::create_directory(folder_ / "taken");
    { std::ofstream(folder_ / "taken" / "keep.txt") << "mine"; }
    { std::ofstream(folder_ / "earlier.mp4") << "an earlier video"; }
    const std::string noFfmpeg = "PATH=" + (folder_ / "nothing").string();
    const std::string brokenFfmpeg = "PATH=" + (folder_ / "broken").string();
    // Points the EGL vendor lookup at a missing file, so no headless OpenGL can be found.
    const std::string noEgl = "__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent/egl-vendor.json";
    // Appended only to cases without --size, keeping those runs small and short.
    const std::vector<std::string> quick = {"--size", "64x28", "--to", "0.5"};

    struct Case {
        std::vector<std::string> arguments;
        std::string environment;
        int exitCode;
        const char* says;
        const char* why;
    };
    // Exit code 2 where the arguments are refused as given, 1 where the run fails against the
    // production, the file system or the tools.
    const Case cases[] = {
        {{"--size", "65x28", "--out", "f"}, "", 2, "must be even", "odd sizes cannot be H.264 yuv420p"},
        {{"--size", "64x27", "--out", "f"}, "", 2, "must be even", "odd height"},
        {{"--size", "8x4", "--out", "f"}, "", 2, "out of range", "below 16x8"},
        {{"--size", "8000x4000", "--out", "f"}, "", 2, "out of range", "beyond 7680x4320"},
        {{"--size", "big", "--out", "f"}, "", 2, "WIDTHxHEIGHT", "not a size"},
        {{"--fps", "29.97", "--out", "f"}, "", 2, "N/D", "decimal rates are not exact"},
        {{"--from", "5", "--to", "3", "--size", "64x28", "--out", "f"}, "", 2, "before --to", "empty range"},
        {{"--to", "300", "--size", "64x28", "--out", "f"}, "", 1, "not inside the production", "past EndTime"},
        {{"--size", "64x28"}, "", 2, "nothing to write", "no output named"},
        {{"--frames", "4", "--out", "f"}, "", 2, "--contact-sheet", "--frames belongs to a contact sheet"},
        {{"--out", "clip.mkv"}, "", 1, "FILE.mp4 or a folder", "only MP4 video"},
        {{"--contact-sheet", "sheet.jpg"}, "", 1, ".png", "contact sheets are PNG"},
        {{"--out", "x.mp4"}, noFfmpeg, 1, "--out FOLDER", "no ffmpeg: suggest a folder"},
        {{"--out", "/proc/vantrel-capture-frames"}, "", 1, "cannot create", "unwritable place for a folder"},
        {{"--out", "/proc/vantrel-capture.mp4"}, "", 1, "cannot create", "unwritable place for a video"},
        {{"--out", "missing/clip.mp4"}, "", 1, "does not exist", "no such folder"},
        {{"--out", "taken"}, "", 1, "not an empty folder", "frames never mix with other files"},
        {{"--out", "f"}, noEgl, 1, "no headless OpenGL", "no EGL: the partial folder is removed"},
        {{"--out", "earlier.mp4"}, brokenFfmpeg, 1, "ffmpeg", "a failed encode leaves the earlier video alone"},
    };
    // Snapshot of the folder before the cases, compared after each one.
    const auto before = folderFiles(folder_);
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        if (std::find(arguments.begin(), arguments.end(), "--size") == arguments.end()) {
            arguments.insert(arguments.end(), quick.begin(), quick.end());
        }
        // An empty environment string means the run gets no added variable.
        const ToolRun run = capture(arguments, folder_, c.environment.empty() ? std::vector<std::string>{}
                                                                               : std::vector<std::string>{c.environment});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.why << "\n" << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.why << ": stderr was\n" << run.err;
        // Every failure, refused at once or after starting, must leave the folder exactly as it
        // was.
        EXPECT_TRUE(folderFiles(folder_) == before) << c.why << ": the folder changed";
    }
    // The file in the taken folder still holds its original text.
    EXPECT_EQ(readText(folder_ / "taken" / "keep.txt"), "mine");
}

}  // namespace
}  // namespace vantrel::capture

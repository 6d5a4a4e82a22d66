/*
 * Drives the vantrel-song command-line tool end to end: the SongTool fixture gives each test a
 * fresh folder holding a playable song, a score-only song, a song with an unknown module kind and
 * a file that is not a sound bank. Each test runs the tool with an argument string, then checks
 * the exit code, the captured stdout and stderr text, and the files left behind. Tests that render
 * from a patch bank first compile good.song into bank.bin in the same test. Exit code 2 marks
 * usage errors and 1 marks failures on input or output.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/song/DlsFixture.h"
#include "tests/song/SongToolFolder.h"

namespace vantrel {
namespace {

using test::exists;
using test::readFile;
using test::ToolRun;

// A temporary binary ofstream replaces any existing file; if it cannot open, the write silently
// does nothing.
void writeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Each test gets its own folder; the tool runs there with output captured.
class SongTool : public test::SongToolFolder {
protected:
    SongTool() : SongToolFolder("vantrel_song_tool_") {}

    void SetUp() override {
        // The base SetUp must run first because it deletes and recreates the folder, which would
        // wipe any file written before it.
        SongToolFolder::SetUp();
        // A track needs its channel's instrument, so score.song repeats only good.song's track and
        // renders only when paired with a bank compiled from good.song.
        writeFile(path("good.song"),
                  "instrument a\n channel 0\n envelope decay=40 sustain=100 release=20\n"
                  " module oscillator waveform=saw amplitude=200\nend\n"
                  "track t\n channel 0\n 2 A4 1\n 3 C5 1\nend\n");
        writeFile(path("score.song"), "track t\n channel 0\n 2 A4 1\n 3 C5 1\nend\n");
        // The unknown kind 'osc' sits on the third line, which is why the cases expect
        // "bad.song:3".
        writeFile(path("bad.song"), "instrument a\n channel 0\n module osc\nend\n");
        writeFile(path("notdls.bin"), "hello, not a bank");
    }
};

struct FailureCase {
    const char* args;
    int exitCode;
    const char* message;  // part of what the tool prints to stderr
};

TEST_F(SongTool, BadCommandsAndInputsFailWithAReasonAndWriteNothing) {
    // The expected message puts instrument 0 at byte 4, so the first four bytes come before it and
    // the 60 filler bytes end partway into its module bytes.
    std::string truncated = "MZ";
    truncated += '\x01';
    truncated += '\x00';
    truncated += std::string(60, '\x7F');  // through the envelope, into the module bytes
    writeFile(path("truncated.bin"), truncated);
    // Compiled up front so the cases that pass a valid bank.bin get past loading it and fail on
    // the later check they target.
    ASSERT_EQ(run("compile good.song --patch-bank bank.bin").exitCode, 0);

    // The --frames cases probe zero, one past the stated maximum, and a number with trailing
    // letters; each must be rejected as a usage error.
    const FailureCase cases[] = {
        {"", 2, "no command given"},
        {"frobnicate", 2, "unknown command 'frobnicate'"},
        {"render --song good.song", 2, "render needs --out FILE.wav"},
        {"render --song good.song --patch-bank bank.bin --out out.wav", 2, "give either --song or --patch-bank"},
        {"render --patch-bank bank.bin --out out.wav", 2, "--patch-bank FILE and --score SOURCE"},
        {"render --song good.song --out out.wav --bogus", 2, "unknown option --bogus"},
        {"render --song good.song --out", 2, "option --out needs a value"},
        {"render --song good.song --out out.wav --frames 0", 2, "--frames takes a count of 1..18522000 frames"},
        {"render --song good.song --out out.wav --frames 18522001", 2, "--frames takes a count"},
        {"render --song good.song --out out.wav --frames 12ab", 2, "--frames takes a count"},
        {"render --song missing.song --out out.wav", 1, "cannot open missing.song"},
        {"render --song bad.song --out out.wav", 1, "bad.song:3: error: unknown module kind 'osc'"},
        {"render --song good.song --out out.wav --dls notdls.bin", 1, "notdls.bin: error: sound bank rejected: not a RIFF file"},
        {"render --patch-bank truncated.bin --score score.song --out out.wav", 1,
         "truncated.bin: error: instrument 0 (starting at byte 4): the block ends inside its module bytes"},
        {"render --patch-bank bank.bin --score good.song --out out.wav", 1,
         "good.song:1: error: the strips come from the patch bank file"},
        {"render --song good.song --out no/such/folder/out.wav", 1, "cannot create no/such/folder/out.wav.partial"},
        {"compile bad.song --cpp out.cpp", 1, "bad.song:3: error: unknown module kind 'osc'"},
        {"compile", 2, "compile takes one song source"},
        {"dls-info", 2, "dls-info takes one file"},
        {"dls-info notdls.bin", 1, "notdls.bin: rejected: not a RIFF file"},
        {"dls-info missing.dls", 1, "missing.dls: rejected: cannot open the file"},
        {"dls-info .", 1, ".: rejected: cannot read the file"},
    };
    // All cases share one folder, so a stray output from any case would also fail every later
    // case; out.wav.partial is checked because the tool names it when it cannot create that file.
    for (const FailureCase& c : cases) {
        const ToolRun r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\nstderr: " << r.err;
        EXPECT_FALSE(exists(path("out.wav"))) << c.args;
        EXPECT_FALSE(exists(path("out.cpp"))) << c.args;
        EXPECT_FALSE(exists(path("out.wav.partial"))) << c.args;
    }
}

TEST_F(SongTool, FailedRenderLeavesAnEarlierOutputUntouched) {
    writeFile(path("out.wav"), "an earlier render");
    // The render fails while reading bad.song, and the earlier out.wav must survive the failed run
    // byte for byte.
    EXPECT_EQ(run("render --song bad.song --out out.wav").exitCode, 1);
    EXPECT_EQ(readFile(path("out.wav")), "an earlier render");
}

// Little-endian read; casting each char to uint8_t first stops values above 0x7F from
// sign-extending. Bytes 44 AC 00 00 give 0x44 + 0xAC × 256 = 44100.
uint32_t u32At(const std::string& s, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(s[at])) | static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24;
}

TEST_F(SongTool, RenderWritesFloatOrPcmWaveAndReportsLevels) {
    // 1000 frames at 44100 Hz is about 0.0227 s, which the report shows as 0.02.
    const ToolRun r = run("render --song good.song --out out.wav --frames 1000");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("frames     1000 (0.02 s)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("real time"), std::string::npos) << r.out;
    const std::string wav = readFile(path("out.wav"));
    // RIFF header 12, 'fmt ' 8 + 18, 'fact' 12, 'data' 8, then 1000 frames of 2 floats.
    ASSERT_EQ(wav.size(), 58u + 8000u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    // The RIFF size field counts everything after its own 8 bytes of id and size.
    EXPECT_EQ(u32At(wav, 4), wav.size() - 8);
    EXPECT_EQ(wav.substr(8, 4), "WAVE");
    // The format tag sits at byte 20, right after the 12-byte RIFF header and the 8-byte 'fmt '
    // chunk header; the rate follows at 24.
    EXPECT_EQ(static_cast<uint8_t>(wav[20]), 3) << "IEEE float";
    EXPECT_EQ(u32At(wav, 24), 44100u);
    // The fact chunk starts at 12 + 26 = 38, and its frame count at 46; data follows at 50 with
    // its size at 54: 1000 frames × 2 channels × 4 bytes.
    EXPECT_EQ(wav.substr(38, 4), "fact");
    EXPECT_EQ(u32At(wav, 46), 1000u);
    EXPECT_EQ(wav.substr(50, 4), "data");
    EXPECT_EQ(u32At(wav, 54), 8000u);

    const ToolRun pcm = run("render --song good.song --out out16.wav --frames 1000 --pcm16");
    ASSERT_EQ(pcm.exitCode, 0) << pcm.err;
    const std::string wav16 = readFile(path("out16.wav"));
    // RIFF 12, 'fmt ' 8 + 16, 'data' 8, 1000 frames of 2 shorts.
    ASSERT_EQ(wav16.size(), 44u + 4000u);
    EXPECT_EQ(static_cast<uint8_t>(wav16[20]), 1) << "PCM";
    EXPECT_EQ(static_cast<uint8_t>(wav16[34]), 16) << "bits per sample";
    EXPECT_NE(pcm.out.find("16-bit PCM"), std::string::npos);
}

TEST_F(SongTool, PatchBankAndScoreRenderAsTheWholeSource) {
    ASSERT_EQ(run("compile good.song --patch-bank bank.bin").exitCode, 0);
    // Two beats in, where the first note (beat 2) has sounded.
    const ToolRun whole = run("render --song good.song --out whole.wav --frames 60000");
    const ToolRun split = run("render --patch-bank bank.bin --score score.song --out split.wav --frames 60000");
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    ASSERT_EQ(split.exitCode, 0) << split.err;
    const std::string a = readFile(path("whole.wav")), b = readFile(path("split.wav"));
    // Comparing whole files checks the header and every sample, so the bank-plus-score path must
    // match the single source bit for bit.
    EXPECT_EQ(a, b);
    // Not silence: the peak line is not zero.
    EXPECT_EQ(whole.out.find("peak       0.000000"), std::string::npos) << whole.out;
}

TEST_F(SongTool, CompileWritesTheEmbeddedSongSource) {
    const ToolRun r = run("compile good.song --cpp song.cpp --function mySong --header my/Song.h");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string cpp = readFile(path("song.cpp"));
    EXPECT_NE(cpp.find("#include \"my/Song.h\""), std::string::npos);
    EXPECT_NE(cpp.find("const SongData& mySong() { return song; }"), std::string::npos);
    // The array size depends on the exact bank encoding, so any change to how instruments or the
    // master are written changes this count.
    EXPECT_NE(cpp.find("const uint8_t patchBank[341]"), std::string::npos) << "4 + instrument 299 + master 38 bytes";
}

TEST_F(SongTool, DlsInfoListsCountsAndKeyTables) {
    using namespace dls_fixture;
    // Region 0 covers keys 0..59, region 1 covers 60..127 and points at wave 1 with unity key 70
    // and one loop; wave 1 has two channels, so its six points are three frames.
    const Bytes bank = dlsFile({
        colh(1),
        list("ins ", {region(0, 59, 0), list("rgn ", {rgnh(60, 127), wsmp(70, {{1, 2}}), wlnk(1)})}),
        list("wave", {fmt(1, 22050, 16), pcm16({1, 2, 3, 4})}),
        list("wave", {fmt(2, 44100, 16), pcm16({1, 2, 3, 4, 5, 6})}),
    });
    writeFile(path("bank.dls"), std::string(bank.begin(), bank.end()));
    const ToolRun r = run("dls-info bank.dls");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("instruments 1 (1 instrument lists in the file)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("regions     2"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("waves       2 (2 playable"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("keys   0.. 59  region 0  wave 0 mono 22050 Hz 4 frames unity 60\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("keys  60..127  region 1  wave 1 stereo 44100 Hz 3 frames unity 70 loop 1+2\n"),
              std::string::npos)
        << r.out;
}

}  // namespace
}  // namespace vantrel

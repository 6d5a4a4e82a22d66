/*
 * Runs the vantrel-song tool's make-dls and dls-info commands in a scratch folder of generated
 * SoundFont files, and checks the summary printed for a converted bank and the errors printed for
 * bad arguments and inputs. Before each test the fixture writes three inputs: a sine bank with an
 * added drum-kit preset, a sine bank on bank 5, and a file that is not a SoundFont. The conversion
 * test reads the written DLS back with dls-info. The failure test checks that each bad run leaves
 * an existing output file untouched and leaves no .partial file behind.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/song/SoundFontFixture.h"
#include "tests/song/SongToolFolder.h"

namespace vantrel {
namespace {

using test::exists;
using test::readFile;
using test::ToolRun;

using namespace sf2_fixture;

// Creates or truncates the file. The temporary stream flushes and closes at the end of the
// statement, so the tool sees the whole file.
void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// vantrel-song run in a folder of its own, with a one-preset SoundFont, one of a bank
// that is not General MIDI, and a file that is no SoundFont.
class MakeDls : public test::SongToolFolder {
protected:
    MakeDls() : SongToolFolder("vantrel_make_dls_") {}

    void SetUp() override {
        SongToolFolder::SetUp();
        Bank sine = sineBank();
        // Adds a 'Kit' preset that reuses the sine bank's instrument; the conversion test expects
        // it as the drum kit, instrument 128.
        sine.presets.push_back({"Kit", 0, 128, {{{InstrumentOp, 0}}}});
        writeFile(path("tiny.sf2"), soundFontFile(sine));
        writeFile(path("bank5.sf2"), soundFontFile(sineBank(0, 5)));
        // Ten bytes that fail the RIFF check.
        writeFile(path("notsf2.bin"), Bytes{'n', 'o', 't', ' ', 'a', ' ', 'b', 'a', 'n', 'k'});
    }
};

TEST_F(MakeDls, ConvertedBankListsItsInstrumentsInDlsInfo) {
    const ToolRun made = run("make-dls tiny.sf2 --out gm.dls");
    ASSERT_EQ(made.exitCode, 0) << made.err;
    // 129 instruments are the 128 programs plus the kit. Only program 0 exists, so the other 127
    // programs are reported as missing and silent.
    EXPECT_NE(made.out.find("instruments 129 (1 of 128 programs, drum kit as instrument 128)"), std::string::npos)
        << made.out;
    EXPECT_NE(made.out.find("regions     2\n"), std::string::npos) << made.out;
    EXPECT_NE(made.out.find("waves       1 "), std::string::npos) << made.out;
    EXPECT_NE(made.err.find("tiny.sf2: warning: 127 program(s) missing (1..127); their instruments are silent"),
              std::string::npos)
        << made.err;
    EXPECT_FALSE(exists(path("gm.dls.partial")));

    const ToolRun info = run("dls-info gm.dls");
    ASSERT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("instruments 129 (129 instrument lists in the file)"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("waves       1 (1 playable"), std::string::npos) << info.out;
    // Program 0 and the drum kit sound every key from the looped 441 Hz sine; the rest are silent.
    const std::string sine = "  keys   0..127  region 0  wave 0 mono 22050 Hz 2000 frames unity 69 loop 0+2000\n";
    EXPECT_NE(info.out.find("instrument 0: 1 region(s)\n" + sine), std::string::npos) << info.out;
    // Instrument 1 lists no region, and the next line starts instrument 2 straight away.
    EXPECT_NE(info.out.find("instrument 1: 0 region(s)\ninstrument 2:"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("instrument 128: 1 region(s)\n" + sine), std::string::npos) << info.out;
}

// One bad command line, the exit status it must end with, and a piece of its stderr.
struct FailureCase {
    const char* args;
    int exitCode;
    const char* message;
};

TEST_F(MakeDls, BadInputsFailWithAReasonAndLeaveTheOutputAlone) {
    const std::string earlier = "an earlier bank";
    // Seeding out.dls lets each case check that a failed run neither overwrote nor removed it.
    writeFile(path("out.dls"), Bytes(earlier.begin(), earlier.end()));
    // Status 2 marks misuse of the command line; status 1 marks an input that cannot be read or
    // converted, or an output that cannot be created.
    const FailureCase cases[] = {
        {"make-dls", 2, "make-dls takes one SoundFont"},
        {"make-dls tiny.sf2", 2, "make-dls needs --out FILE.dls"},
        {"make-dls tiny.sf2 --out out.dls --frames 2", 2, "unknown option --frames"},
        {"make-dls missing.sf2 --out out.dls", 1, "cannot open missing.sf2"},
        {"make-dls notsf2.bin --out out.dls", 1, "notsf2.bin: error: not a RIFF file"},
        {"make-dls bank5.sf2 --out out.dls", 1, "bank5.sf2: error: no General MIDI presets"},
        {"make-dls tiny.sf2 --out no/such/folder/x.dls", 1, "cannot create no/such/folder/x.dls.partial"},
    };
    // Every case runs in the same folder, so out.dls must still hold the seeded text after each
    // one. No .partial file may remain, even when creating it failed.
    for (const FailureCase& c : cases) {
        const ToolRun r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\nstderr: " << r.err;
        EXPECT_EQ(readFile(path("out.dls")), earlier) << c.args;
        EXPECT_FALSE(exists(path("out.dls.partial"))) << c.args;
    }
}

}  // namespace
}  // namespace vantrel

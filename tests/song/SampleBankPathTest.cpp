/*
 * Tests how the sample bank gm.dls is found: the candidate paths beside the executable and in a
 * data folder reached from the executable's folder, and the choice between them. The fixture
 * builds a scratch install tree under the temporary folder, named with the process id, and places
 * gm.dls as a file, as a folder, or not at all in each of the two places. The cases show that the
 * first candidate that exists as a file wins, and that the place beside the executable comes back
 * when neither place holds a file. A last test checks the default path against the running test
 * binary through /proc/self/exe.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/SampleBankPath.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// An installed tree in a folder of its own: <root>/usr/bin/vantrel and the data folder
// <root>/usr/share/vantrel, with gm.dls as a file, a folder, or absent in each place.
enum class Entry { Absent, File, Folder };

// One arrangement of the two places and the path expected back; why is printed through
// SCOPED_TRACE.
struct LookupCase {
    const char* why;
    Entry besideExecutable;
    Entry inDataFolder;
    const char* expected;  // relative to <root>
};

class SampleBankLookup : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps concurrent runs apart. A leftover tree from an earlier run with the
        // same id is removed first.
        root_ = fs::temp_directory_path() / ("vantrel-bank-lookup-" + std::to_string(::getpid()));
        fs::remove_all(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    // The folder is created in every case, so Absent still leaves an empty folder; only gm.dls
    // itself varies.
    void place(const fs::path& folder, Entry entry) {
        fs::create_directories(folder);
        if (entry == Entry::File) std::ofstream(folder / "gm.dls") << "bank";
        if (entry == Entry::Folder) fs::create_directories(folder / "gm.dls");
    }

    fs::path root_;
};

TEST_F(SampleBankLookup, BesideTheExecutableFirstThenTheInstalledDataFolder) {
    const LookupCase cases[] = {
        {"only beside: a build folder or an unpacked archive", Entry::File, Entry::Absent, "usr/bin/gm.dls"},
        {"only installed: the package's bank", Entry::Absent, Entry::File, "usr/share/vantrel/gm.dls"},
        {"both: the one beside wins, so a build tree can try another bank", Entry::File, Entry::File,
         "usr/bin/gm.dls"},
        {"a folder named gm.dls beside is no bank", Entry::Folder, Entry::File, "usr/share/vantrel/gm.dls"},
        {"neither: the place beside is named for the message", Entry::Absent, Entry::Absent, "usr/bin/gm.dls"},
        {"only folders: still the place beside", Entry::Folder, Entry::Folder, "usr/bin/gm.dls"},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.why);
        // The tree is cleared for each case, so nothing from the previous arrangement survives.
        fs::remove_all(root_);
        place(root_ / "usr/bin", c.besideExecutable);
        place(root_ / "usr/share/vantrel", c.inDataFolder);
        // The executable file itself is not created; only its path is used to derive the
        // candidates.
        const std::string exe = (root_ / "usr/bin/vantrel").string();
        // The data folder is given relative to the executable's folder, so ../share/vantrel from
        // usr/bin reaches usr/share/vantrel.
        EXPECT_EQ(firstExistingSampleBank(sampleBankCandidates(exe, "../share/vantrel")),
                  (root_ / c.expected).string());
    }
}

TEST(SampleBankCandidates, AreNormalisedPathsBesideAndInTheDataFolder) {
    struct Case {
        const char* executable;
        const char* dataFolderFromBin;
        std::vector<std::string> expected;
    };
    // The last case climbs two levels: /usr/local/games/../../share/games/vantrel normalises to
    // /usr/share/games/vantrel. The expected strings hold no '..', so the candidates must come
    // back normalised.
    const Case cases[] = {
        {"/usr/bin/vantrel", "../share/vantrel", {"/usr/bin/gm.dls", "/usr/share/vantrel/gm.dls"}},
        {"/opt/vantrel/bin/vantrel-capture", "../share/vantrel",
         {"/opt/vantrel/bin/gm.dls", "/opt/vantrel/share/vantrel/gm.dls"}},
        {"/usr/local/games/vantrel", "../../share/games/vantrel",
         {"/usr/local/games/gm.dls", "/usr/share/games/vantrel/gm.dls"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.executable);
        EXPECT_EQ(sampleBankCandidates(c.executable, c.dataFolderFromBin), c.expected);
    }
}

// The test executable's folder (build/tests/song) has no installed data folder beside it,
// so the bank is looked for beside the executable, as in a build tree.
TEST(SampleBankPath, IsGmDlsBesideTheExecutable) {
    // On Linux, /proc/self/exe is a symlink to the absolute path of the running binary.
    const fs::path exe = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(sampleBankPath(), (exe.parent_path() / "gm.dls").string());
}

}  // namespace
}  // namespace vantrel

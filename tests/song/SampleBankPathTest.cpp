#include <gtest/gtest.h>

#include <filesystem>

#include "audio/SampleBankPath.h"

namespace vantrel {
namespace {

// Away from Windows the bank is "gm.dls" in the folder of the running executable.
TEST(SampleBankPath, IsGmDlsBesideTheExecutable) {
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(sampleBankPath(), (exe.parent_path() / "gm.dls").string());
}

}  // namespace
}  // namespace vantrel

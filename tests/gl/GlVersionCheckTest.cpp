/*
 * Tests glVersionSuffices on GL_VERSION strings of several shapes, accepting desktop 4.3 and newer
 * and refusing everything else, and checks that describeGlTooOld puts the requirement, the version
 * found and the renderer into one message, writing "none" for each missing string.
 */
#include <gtest/gtest.h>

#include <string>

#include "gl/GlVersionCheck.h"

namespace vantrel {
namespace {

TEST(GlVersionCheck, AcceptsFourThreeAndNewerDesktopVersionsOnly) {
    struct Row {
        const char* version;
        bool suffices;
    };
    // "4.10" passes only if the minor number is compared as a number; a bare "4", an empty string,
    // a string without digits and a null pointer are all refused.
    const Row rows[] = {
        {"4.3 (Compatibility Profile) Mesa 22.3.6", true},
        {"4.5 (Compatibility Profile) Mesa 24.0.5", true},
        {"4.6.0 NVIDIA 550.54.14", true},
        {"4.10", true},  // minor 10 is above 3
        {"5.0", true},
        {"3.3 (Compatibility Profile) Mesa 22.3.6", false},
        {"4.2.0", false},
        {"2.1 Mesa 22.3.6", false},
        {"OpenGL ES 3.2 Mesa 22.3.6", false},
        {"4", false},
        {"", false},
        {"four.three", false},
        {nullptr, false},
    };
    for (const Row& row : rows) {
        // SCOPED_TRACE needs a printable string, so the null row is traced as "(null)".
        SCOPED_TRACE(row.version != nullptr ? row.version : "(null)");
        EXPECT_EQ(glVersionSuffices(row.version), row.suffices);
    }
}

TEST(GlVersionCheck, TheMessageNamesWhatIsNeededAndWhatWasFound) {
    // The buffer and its size are passed together so describeGlTooOld can bound what it writes;
    // 512 bytes fits the long Mesa and llvmpipe strings used here.
    char text[512];
    describeGlTooOld("3.3 (Compatibility Profile) Mesa 22.3.6", "llvmpipe (LLVM 15.0.6, 256 bits)", text, sizeof text);
    const std::string message = text;
    EXPECT_NE(message.find("needs OpenGL 4.3 with the compatibility profile"), std::string::npos) << message;
    EXPECT_NE(message.find("GL_VERSION \"3.3 (Compatibility Profile) Mesa 22.3.6\""), std::string::npos) << message;
    EXPECT_NE(message.find("GL_RENDERER \"llvmpipe (LLVM 15.0.6, 256 bits)\""), std::string::npos) << message;
    describeGlTooOld(nullptr, nullptr, text, sizeof text);
    EXPECT_NE(std::string(text).find("GL_VERSION \"none\" on GL_RENDERER \"none\""), std::string::npos) << text;
}

}  // namespace
}  // namespace vantrel
